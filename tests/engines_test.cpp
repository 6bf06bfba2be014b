// One table of behaviours, every engine: the case files run against the
// linked code, the loaded library, the straightforward implementation, the
// model and, under Wine, the DLL through hostsim.exe; and random calls whose
// answers come from the model run against each of them the same way.
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/straightforward.h"
#include "runner/call_runner.h"
#include "testing/host_checks.h"
#include "testing/linked_textsearch.h"
#include "testing/textsearch_model.h"

namespace {

using test_support::Text;

struct Engine {
  const char* name;
  // A fresh start of the engine on a reset host; null for the DLL, which
  // runs in its own process under Wine.
  std::function<std::unique_ptr<standin::Plugin>()> start;
  bool locks;  // whether it locks strings as the plugin does
};

void PrintTo(const Engine& engine, std::ostream* os) { *os << engine.name; }

std::unique_ptr<standin::Plugin> StartOnFreshHost(standin::PluginEntry entry) {
  standin::ResetHost();
  return standin::StartPlugin(entry);
}

const Engine kEngines[] = {
    {"linked", test_support::StartLinkedTextsearch, true},
    {"library",
     [] {
       standin::ResetHost();
       std::string error;
       std::unique_ptr<standin::Plugin> plugin = standin::LoadPlugin(TEXTSEARCH_PLUGIN, true, &error);
       EXPECT_TRUE(plugin) << error;
       return plugin;
     },
     true},
    {"straightforward", [] { return StartOnFreshHost(straightforward::PluginMain); }, true},
    {"model", [] { return StartOnFreshHost(model::PluginMain); }, false},
    {"dll", nullptr, true},
};

const char* const kCaseFiles[] = {CASE_FILES};

// hostsim.exe --check under Wine: its output, and whether every case passed.
bool CheckUnderWine(const std::string& caseFile, std::string* output) {
  const std::string command = std::string(WINE_HOSTSIM) + " --check '" + caseFile + "' '" + TEXTSEARCH_DLL + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, got);
  return pclose(pipe) == 0;
}

class EngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  // Runs the lines of a case file in order, each answer against the line's.
  void RunCaseLines(const std::vector<CaseLine>& lines, const std::string& where) {
    std::unique_ptr<standin::Plugin> plugin = GetParam().start();
    ASSERT_TRUE(plugin);
    for (const CaseLine& line : lines) {
      if (line.reload) {
        plugin = GetParam().start();
        ASSERT_TRUE(plugin);
        continue;
      }
      std::string got, error;
      ASSERT_TRUE(RunCall(*plugin, line.call, false, &got, &error)) << where << ":" << line.number << ": " << error;
      if (line.expects) {
        EXPECT_EQ(got, line.expected) << where << ":" << line.number << ": " << line.written;
      }
      if (GetParam().locks) {
        EXPECT_EQ(test_support::LocksLeftHeld(), "") << where << ":" << line.number;
      }
    }
  }

  void RunCaseFile(const std::string& file) {
    if (!GetParam().start) {
      if (std::string(WINE_HOSTSIM).empty()) GTEST_SKIP() << "the Wine tests are off";
      std::string output;
      EXPECT_TRUE(CheckUnderWine(file, &output)) << file << ":\n" << output;
      return;
    }
    std::vector<CaseLine> lines;
    std::string error;
    ASSERT_TRUE(ReadCaseFile(file, &lines, &error)) << error;
    RunCaseLines(lines, file);
  }
};

TEST_P(EngineTest, CaseFilesGiveTheirResults) {
  for (const char* file : kCaseFiles) RunCaseFile(file);
}

bool IsByteSearch(const ParsedCall& call) { return call.method == "xsr_InStrB" || call.method == "xsr_StartInStrB"; }

// A byte search depends on nothing before it, and never asks the host for
// anything: each case, backwards, after a search for another pattern.
TEST_P(EngineTest, ByteSearchCasesStandAloneAndNeverAskTheHost) {
  if (!GetParam().start) GTEST_SKIP() << "the DLL runs the case files in order only";
  std::unique_ptr<standin::Plugin> plugin = GetParam().start();
  ASSERT_TRUE(plugin);
  ParsedCall other;
  size_t consumed;
  std::string error;
  ASSERT_TRUE(ParseCall("xsr_InStrB(\"zzzzbcz\", \"zb\")", &other, &consumed, &error));
  for (const char* file : kCaseFiles) {
    std::vector<CaseLine> lines;
    ASSERT_TRUE(ReadCaseFile(file, &lines, &error)) << error;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      if (line->reload || !line->expects || !IsByteSearch(line->call)) continue;
      std::string got;
      standin::ClearHostRecord();
      ASSERT_TRUE(RunCall(*plugin, other, false, &got, &error)) << error;
      ASSERT_TRUE(RunCall(*plugin, line->call, false, &got, &error)) << error;
      EXPECT_EQ(got, line->expected) << file << ":" << line->number << ": " << line->written;
      EXPECT_TRUE(standin::HostRecord().empty()) << file << ":" << line->number << ": the host was asked";
    }
  }
}

// Random calls, their answers taken from the model.

// Bytes of every class the searches tell apart, each boundary value included.
const std::string kAlphabet = {'\x81', '\x82', '\x83', '\x9F', '\xE0', '\xFC',  // lead
                               '\x40', '\x41', '\x5A', '\x61', '\x7A', '\x7E', '\x80', '\xA0', '\xB1', '\xDF',
                               '\x7F', '\xFD', '\xFF', '\x60', '\x5B', '\x7B', '\x20', '1',
                               'a',    'A',    'b',    'B',    'x',    'X'};

struct RandomCalls {
  std::mt19937 random;
  model::CharSearch characters;

  Text RandomText(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(kAlphabet[random() % kAlphabet.size()]);
    return text;
  }

  // One call in the host's syntax and the model's answer (empty for
  // xsr_InStrCheckType). Mostly short texts, where every path is easy to
  // reach; some long enough for the block-wise walks.
  std::string Next(std::string* expected) {
    static const int32_t kTypes[] = {0, 0, 0, 1, 1, 2, -1, 0x10000, 0x10001};
    if (random() % 8 == 0) {
      const int32_t type = kTypes[random() % std::size(kTypes)];
      characters.CheckType(type);
      expected->clear();
      return "xsr_InStrCheckType(" + std::to_string(type) + ")";
    }
    Text source = RandomText(random() % 4 ? random() % 24 : random() % 300);
    Text find = RandomText(1 + random() % 4);
    if (random() % 3 == 0 && source->size() > 2) *find = source->substr(random() % source->size(), 1 + random() % 4);
    if (random() % 40 == 0) source.reset();
    if (random() % 40 == 0) find.reset();
    const int32_t start = int32_t(random() % (source && source->size() > 24 ? 40 : 12)) - 1;
    const bool bytes = random() % 3 == 0;
    const int32_t answer = bytes ? model::ByteSearch(start, source, find) : characters.StartInStr(start, source, find);
    *expected = std::to_string(answer);
    auto literal = [](const Text& text) { return text ? QuoteBytes(*text) : std::string("nil"); };
    return std::string(bytes ? "xsr_StartInStrB(" : "xsr_StartInStr(") + std::to_string(start) + ", " +
           literal(source) + ", " + literal(find) + ")";
  }
};

TEST_P(EngineTest, RandomCallsGiveTheModelsAnswers) {
  const uint32_t seed = 20261224;
  RandomCalls calls{std::mt19937(seed), {}};
  // The calls become a case file, which is what every engine reads.
  const std::string file = testing::TempDir() + "random_calls_" + GetParam().name + ".cases";
  FILE* out = fopen(file.c_str(), "wb");
  ASSERT_TRUE(out);
  fprintf(out, "# random calls, seed %u; answers from the model\n", unsigned(seed));
  for (int i = 0; i < 20000; ++i) {
    std::string expected;
    const std::string call = calls.Next(&expected);
    fprintf(out, "%s%s%s\n", call.c_str(), expected.empty() ? "" : " => ", expected.c_str());
  }
  fclose(out);
  RunCaseFile(file);
  remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.name); });

}  // namespace
