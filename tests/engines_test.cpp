// One table of behaviours, every engine: the case files run against the
// linked code, the loaded library, the straightforward implementation, the
// two models and, under Wine, the DLL through hostsim.exe; and random calls
// whose answers come from a model other than the engine run against each of
// them the same way. The two models are also held to each other on every
// short text and on hostile long ones, and the random calls are shown to
// catch a model with one rule broken.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/straightforward.h"
#include "runner/call_runner.h"
#include "testing/host_checks.h"
#include "testing/linked_textsearch.h"
#include "testing/linear_model.h"
#include "testing/textsearch_model.h"

namespace {

using test_support::Text;

struct Engine {
  const char* name;
  // A fresh start of the engine on a reset host; null for the DLL, which
  // runs in its own process under Wine.
  std::function<std::unique_ptr<standin::Plugin>()> start;
  bool locks;  // whether it locks strings as the plugin does
  // The model whose answers the random calls expect: never the engine's own.
  const model::Finders* answers;
};

void PrintTo(const Engine& engine, std::ostream* os) { *os << engine.name; }

std::unique_ptr<standin::Plugin> StartOnFreshHost(standin::PluginEntry entry) {
  standin::ResetHost();
  return standin::StartPlugin(entry);
}

const Engine kEngines[] = {
    {"linked", test_support::StartLinkedTextsearch, true, &model::kOneStep},
    {"library",
     [] {
       standin::ResetHost();
       std::string error;
       std::unique_ptr<standin::Plugin> plugin = standin::LoadPlugin(TEXTSEARCH_PLUGIN, true, &error);
       EXPECT_TRUE(plugin) << error;
       return plugin;
     },
     true, &model::kOneStep},
    {"straightforward", [] { return StartOnFreshHost(straightforward::PluginMain); }, true, &model::kOneStep},
    {"model", [] { return StartOnFreshHost(model::PluginMain); }, false, &model::kLinear},
    {"linear_model", [] { return StartOnFreshHost(model::LinearPluginMain); }, false, &model::kOneStep},
    {"dll", nullptr, true, &model::kOneStep},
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

// Runs the lines of a case file in order on a fresh start of the engine:
// each answer that differs from the line's, each call that cannot be made and
// each lock left held, as a message naming the line.
std::vector<std::string> Differences(const Engine& engine, const std::vector<CaseLine>& lines,
                                     const std::string& where) {
  std::vector<std::string> differences;
  std::unique_ptr<standin::Plugin> plugin = engine.start();
  for (const CaseLine& line : lines) {
    const std::string at = where + ":" + std::to_string(line.number) + ": ";
    if (line.reload) plugin = engine.start();
    if (!plugin) return {at + "the engine does not start"};
    if (line.reload) continue;
    std::string got, error;
    if (!RunCall(*plugin, line.call, false, &got, &error)) differences.push_back(at + error);
    else if (line.expects && got != line.expected)
      differences.push_back(at + line.written + " gave " + got + ", expected " + line.expected);
    if (engine.locks && !test_support::LocksLeftHeld().empty())
      differences.push_back(at + test_support::LocksLeftHeld());
  }
  return differences;
}

// The first few messages, and how many there are.
std::string Shown(const std::vector<std::string>& messages) {
  std::string shown = std::to_string(messages.size()) + " difference(s):\n";
  for (size_t i = 0; i < messages.size() && i < 20; ++i) shown += "  " + messages[i] + "\n";
  return shown;
}

class EngineTest : public ::testing::TestWithParam<Engine> {
 protected:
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
    const std::vector<std::string> differences = Differences(GetParam(), lines, file);
    EXPECT_TRUE(differences.empty()) << Shown(differences);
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

// Random calls, their answers taken from a model.

struct RandomCalls {
  std::mt19937 random;
  const model::Finders* answers;
  model::CharSearch characters{0, answers};

  // Bytes drawn from the alphabet that has every class of byte.
  Text RandomText(size_t length) {
    const std::string_view alphabet = model::kClassAlphabet;
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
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
    const int32_t answer =
        bytes ? model::ByteSearch(start, source, find, *answers) : characters.StartInStr(start, source, find);
    *expected = std::to_string(answer);
    auto literal = [](const Text& text) { return text ? QuoteBytes(*text) : std::string("nil"); };
    return std::string(bytes ? "xsr_StartInStrB(" : "xsr_StartInStr(") + std::to_string(start) + ", " +
           literal(source) + ", " + literal(find) + ")";
  }
};

// 20,000 random calls with the answers of a model, as a case file, which is
// what every engine reads; its path. The name holds the process's id: runs
// of this test from other build trees write to the same folder at the same
// time, and one would read or remove another's file half written.
std::string WriteRandomCalls(const model::Finders& answers, const std::string& name) {
  const uint32_t seed = 20261224;
  RandomCalls calls{std::mt19937(seed), &answers};
  const std::string file =
      testing::TempDir() + "random_calls_" + name + "_" + std::to_string(getpid()) + ".cases";
  FILE* out = fopen(file.c_str(), "wb");
  if (!out) return file;
  fprintf(out, "# random calls, seed %u; answers from the %s model\n", unsigned(seed),
          &answers == &model::kOneStep ? "one-step" : "linear");
  for (int i = 0; i < 20000; ++i) {
    std::string expected;
    const std::string call = calls.Next(&expected);
    fprintf(out, "%s%s%s\n", call.c_str(), expected.empty() ? "" : " => ", expected.c_str());
  }
  fclose(out);
  return file;
}

TEST_P(EngineTest, RandomCallsGiveTheModelsAnswers) {
  const std::string file = WriteRandomCalls(*GetParam().answers, GetParam().name);
  RunCaseFile(file);
  remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.name); });

// Copies of the linear model with one rule broken each: the random calls
// must tell every one from the definition.
size_t LateBytes(std::string_view source, size_t from, std::string_view find) {
  return model::kLinear.bytes(source, from + 1, find);
}
size_t BytesEndingEarly(std::string_view source, size_t from, std::string_view find) {
  return source.empty() ? std::string_view::npos : model::kLinear.bytes(source.substr(0, source.size() - 1), from, find);
}
int32_t NeverFolding(std::string_view source, int32_t first, std::string_view find, bool) {
  return model::kLinear.characters(source, first, find, false);
}
int32_t AlwaysFolding(std::string_view source, int32_t first, std::string_view find, bool) {
  return model::kLinear.characters(source, first, find, true);
}
// Every byte a character, so that matches start inside two-byte characters.
int32_t BytesAsCharacters(std::string_view source, int32_t first, std::string_view find, bool folds) {
  std::string s(source), f(find);
  if (folds) {
    for (char& c : s) c = char(model::Upper(uint8_t(c)));
    for (char& c : f) c = char(model::Upper(uint8_t(c)));
  }
  const size_t at = model::kLinear.bytes(s, size_t(first) - 1, f);
  return at == std::string_view::npos ? 0 : int32_t(at + 1);
}

const struct {
  const char* broken;
  model::Finders finders;
} kMutants[] = {
    {"byte search starting a byte late", {LateBytes, model::kLinear.characters}},
    {"byte search missing a match at the very end", {BytesEndingEarly, model::kLinear.characters}},
    {"character search never folding", {model::kLinear.bytes, NeverFolding}},
    {"character search always folding", {model::kLinear.bytes, AlwaysFolding}},
    {"character search counting bytes", {model::kLinear.bytes, BytesAsCharacters}},
};

const model::Finders* g_mutant = nullptr;
void HOST_CALL MutantMain(EntryResolver resolver) { model::StartPlugin(*g_mutant, resolver); }

TEST(RandomCalls, TellAModelWithOneRuleBrokenFromTheDefinition) {
  const std::string file = WriteRandomCalls(model::kOneStep, "mutants");
  std::vector<CaseLine> lines;
  std::string error;
  ASSERT_TRUE(ReadCaseFile(file, &lines, &error)) << error;
  remove(file.c_str());
  for (const auto& mutant : kMutants) {
    g_mutant = &mutant.finders;
    const Engine engine{mutant.broken, [] { return StartOnFreshHost(MutantMain); }, false, &model::kOneStep};
    EXPECT_FALSE(Differences(engine, lines, "random calls").empty()) << mutant.broken;
  }
}

// The two models: the linear walks give the one-step walks' answers.

// Both models' answers for every first position of the source.
void ExpectSameAnswers(std::string_view source, std::string_view find, bool folds, size_t firsts) {
  for (size_t first = 1; first <= firsts; ++first) {
    ASSERT_EQ(model::kLinear.bytes(source, first - 1, find), model::kOneStep.bytes(source, first - 1, find))
        << QuoteBytes(source) << ", " << QuoteBytes(find) << " from byte " << first;
    ASSERT_EQ(model::kLinear.characters(source, int32_t(first), find, folds),
              model::kOneStep.characters(source, int32_t(first), find, folds))
        << QuoteBytes(source) << ", " << QuoteBytes(find) << " from character " << first << (folds ? ", folded" : "");
  }
}

// Every text of up to five bytes, every pattern of up to three, over a lead
// byte, a trail byte, both cases of a letter and a byte of neither class.
TEST(Models, AgreeOnEveryShortText) {
  const std::string kBytes = "\x81\x40" "aA ";
  auto all = [&](size_t longest) {
    std::vector<std::string> texts = {""};
    for (size_t at = 0; texts[at].size() < longest; ++at)
      for (char b : kBytes) texts.push_back(texts[at] + b);
    return texts;
  };
  const std::vector<std::string> sources = all(5), finds = all(3);
  for (const std::string& source : sources)
    for (size_t f = 1; f < finds.size(); ++f)
      for (bool folds : {false, true}) ExpectSameAnswers(source, finds[f], folds, 3);
}

// A lone lead byte at the end of the pattern is compared as a byte: it also
// matches the first byte of a two-byte character, but never one inside.
TEST(Models, ALoneLeadByteEndingThePatternMatchesTheStartOfACharacter) {
  const struct {
    const char* source;
    const char* find;
    int32_t expected;
  } kCases[] = {
      {"\x81\x40", "\x81", 1},        {"a\x81\x40", "a\x81", 1},      {"\x40\x81\x40", "\x81", 2},
      {"\x81\x40\x81", "\x40\x81", 0}, {"x\x81\x41\x81", "\x81", 2},   {"\x81\x81\x40", "\x81\x40", 0},
      {"\x81 \x81\x40", "\x81 \x81", 1}, {"\x81\x40", "\x81\x40\x81", 0}, {"A\x9F\x80", "a\x9F", 1},
  };
  for (const auto& c : kCases) {
    for (const model::Finders* finders : {&model::kOneStep, &model::kLinear})
      EXPECT_EQ(finders->characters(c.source, 1, c.find, true), c.expected)
          << QuoteBytes(c.source) << ", " << QuoteBytes(c.find)
          << (finders == &model::kLinear ? " (linear)" : " (one-step)");
  }
}

// Texts built against a search: long runs of one byte or one character,
// near misses at every position, patterns whose borders nest, and patterns
// whose last byte is a lone lead byte over texts of two-byte characters.
TEST(Models, AgreeOnHostileTexts) {
  auto times = [](std::string_view unit, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += unit;
    return text;
  };
  const struct {
    std::string source, find;
  } kCases[] = {
      {times("a", 3000), times("a", 40) + "b"},
      {times("a", 3000) + "b", times("a", 40) + "b"},
      {times(times("a", 19) + "c", 100) + "aaaa", times("a", 20)},
      {times("aab", 1000) + "aac", times("aab", 30) + "aac"},
      {times("abaabab", 400), "abaababaabaab"},
      {times("\x81\x40", 2000), "\x40\x81"},
      {times("\x81\x40", 2000), "\x81"},
      {times("\x81\x40", 2000) + "\x81", "\x40\x81\x40\x81"},
      {times("X\x83" "A", 1000) + "x\x83" "a", "x\x83" "a"},
      {times("\x81", 3001), "\x81\x81\x81"},
      {times("\x81", 3000) + "\x40", "\x81\x81\x40"},
      {times("L", 3000), times("\xFE", 60) + "XL"},
      {times("\x83\x61", 1500) + "\x83" "a" "\x83", times("\x83\x61", 20) + "\x83"},
  };
  for (const auto& c : kCases)
    for (bool folds : {false, true}) ExpectSameAnswers(c.source, c.find, folds, 5);
}

}  // namespace
