// The benchmark suite of textsearch: the plugin's methods, called as the host
// calls them (the plugin loaded through REALPluginMain, each method through
// its registered record, with guard-paged host string records), against the
// peers and the straightforward implementation, all in one run. The same
// source builds for Linux (measuring textsearch.so) and for Windows, run
// under Wine (measuring textsearch.dll); glibc's peers are Linux's only.
//
//   textsearch_bench --corpus=DIR [--plugin=FILE] [--adversarial_kib=N] [--dense_mib=N] [--rounds=N]
//                    [--small_min_time=SECONDS] [--small_needles=K] [--cache_kib=N] [--cache_needles=K]
//                    [--loop_mib=N] [Google Benchmark flags]
//
// FILE is the plugin measured (textsearch by default; textsearch_sse2 holds
// the same code to SSE2). The run's context records the vector level it ran
// (simd_level) and whether the processor has AVX2.
//
// Each benchmark runs once per round (see RegisterRounds); the report takes
// medians over the rounds. Times are wall-clock (Wine's thread CPU clock
// ticks too coarsely for these), in one thread.
//
// DIR holds what bench/make_corpus.py writes. Names read
// group/corpus/needle/implementation:
//   text/{en,ja}/M.I/...   needle I of M bytes cut at random from the corpus
//                          (or a periodic one), its only occurrence at the
//                          very end: the byte search and its peers, and the
//                          character search (exact too, when the needle has
//                          a one-byte letter, and the exact search of the
//                          folded needle in a folded copy of the text)
//   text/ja/1.I/...        (group second_byte) a one-byte needle that stays
//                          the second byte of double-byte characters all over
//                          the text: the character search, and the byte
//                          search over the same text for a byte it lacks
//   cache/{en,ja}/M.I/...  the first needles of each length in a text that
//                          stays in cache (--cache_kib)
//   adv/FAMILY/M/...       the adversarial families (MakeAdversarial)
//   worst/FAMILY/{hostile,random}/...  the worst cases of the scans and the
//                          same calls over random bytes (MakeWorstCase)
//   dense/CHAR/PATTERN/... a character repeated, the pattern inside the
//                          characters (MakeDense, --dense_mib)
//   loop/ja/NMiB/...       every match of ファイル in the first N MiB of the
//                          Japanese text (--loop_mib), call after call
//   small/{en,ja}/M.I/...  a 64-byte Source, the needle at its end: every
//                          method and the straightforward implementation's,
//                          and the byte methods as a plain loop (plain_)
// Every text also has memchr_text: glibc's memchr for a byte the text lacks,
// the speed of reading it (Linux only; over random bytes, which hold every
// byte value, a copy of the same size that lacks one).
//
// Every benchmark checks once, outside the timing, that its search answers the
// needle's position; a wrong answer fails it and the run ends with status 1.
// A method that the plugin does not register is skipped with a message.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/haystack.h"
#include "bench/peers.h"
#include "standin/standin_host.h"
#include "testing/straightforward.h"
#include "textsearch/method_list.h"

namespace {

using bench::Haystack;
using bench::Needle;
using standin::RegisteredMethod;

constexpr uint32_t kSmallSource = 64;
const uint32_t kAdversarialLengths[] = {2, 16, 64, 256, 1024, 4096, 8192};
const uint32_t kSmallLengths[] = {1, 2, 4, 8, 16, 32};

struct Options {
  std::string corpus;
  std::string plugin = TEXTSEARCH_PLUGIN;
  uint32_t adversarialKib = 2048;
  uint32_t denseMib = 64;
  uint32_t cacheKib = 256;
  int cacheNeedles = 3;  // needles of each length in the cached text
  uint32_t loopMib = 8;
  int rounds = 1;
  double smallMinTime = 0;  // 0: the --benchmark_min_time of all
  int smallNeedles = 2;     // needles of each length on the small Sources
};

// One implementation of the methods: the plugin's records, or the
// straightforward ones, looked up by name.
struct Implementation {
  std::string prefix;  // put before the method in benchmark names
  const std::vector<RegisteredMethod>* methods;
  const RegisteredMethod* Find(const std::string& name) const {
    for (const RegisteredMethod& method : *methods)
      if (method.signature.name == name) return &method;
    return nullptr;
  }
};

// The plainest byte search, registered as a plugin like the straightforward
// implementation and called the same way: what a 64-byte Source costs a
// program that loops over its bytes itself, through the same host string
// records. One byte: compare each byte in turn; longer: for each start,
// compare the bytes from the first.
namespace plain {

int32_t HOST_CALL xsr_StartInStrB(int32_t start, const HostString* source, const HostString* find) {
  if (!source || !find || find->length == 0 || start < 1) return 0;
  const uint8_t* t = source->buffer + 1;
  const uint8_t* p = find->buffer + 1;
  const uint32_t n = source->length, m = find->length, from = uint32_t(start) - 1;
  if (m == 1) {
    for (uint32_t i = from; i < n; ++i)
      if (t[i] == p[0]) return int32_t(i) + 1;
    return 0;
  }
  if (from > n || m > n - from) return 0;
  for (uint32_t i = from; i <= n - m; ++i) {
    uint32_t k = 0;
    while (k < m && t[i + k] == p[k]) ++k;
    if (k == m) return int32_t(i) + 1;
  }
  return 0;
}

int32_t HOST_CALL xsr_InStrB(const HostString* source, const HostString* find) {
  return xsr_StartInStrB(1, source, find);
}

// The two records with textsearch's declarations, from its one list.
#define NAME_AND_DECLARATION(function, declaration) {#function, declaration},
constexpr const char* kDeclarations[][2] = {TEXTSEARCH_METHODS(NAME_AND_DECLARATION)};
#undef NAME_AND_DECLARATION
constexpr const char* DeclarationOf(std::string_view method) {
  for (const auto& entry : kDeclarations)
    if (method == entry[0]) return entry[1];
  return nullptr;
}
const MethodDefinition kMethods[] = {{reinterpret_cast<HostMethod>(xsr_InStrB), 0, DeclarationOf("xsr_InStrB")},
                                     {reinterpret_cast<HostMethod>(xsr_StartInStrB), 0, DeclarationOf("xsr_StartInStrB")}};

void HOST_CALL PluginMain(EntryResolver resolver) {
  const auto registerMethod =
      reinterpret_cast<void(HOST_CALL*)(const MethodDefinition*)>(resolver("PluginRegisterMethod"));
  for (const MethodDefinition& method : kMethods) registerMethod(&method);
}

}  // namespace plain

bool g_failed = false;
std::set<std::string> g_checked;  // benchmarks whose answer was checked

std::string Label(const Needle& needle) { return needle.label; }
bool IsSecondByte(const Needle& needle) { return needle.group == "second_byte"; }
uint32_t Length(const Needle& needle) { return uint32_t(needle.bytes.size()); }
int Index(const Needle& needle) { return atoi(needle.label.c_str() + needle.label.find('.') + 1); }

// The text searched by the benchmarks of one needle, kept while they run: as
// the host hands it to the methods, and as plain bytes for the peers. The
// folded copy and the absent byte are made when a benchmark first asks.
struct InUse {
  std::string key;
  Haystack haystack;  // its text is dropped once copied into source
  std::unique_ptr<standin::GuardedString> source, find;
  std::unique_ptr<standin::GuardedString> foldedSource, foldedFind, absentFind, withoutZeros;
  const uint8_t* text() const { return source->content(); }
  uint32_t length = 0;
  uint32_t n() const { return length; }
  const uint8_t* needle() const { return find->content(); }
  uint32_t m() const { return haystack.needleLength; }

  std::string_view View(const standin::GuardedString& string, uint32_t size) const {
    return std::string_view(reinterpret_cast<const char*>(string.content()), size);
  }
  void Fold() {
    if (foldedSource) return;
    foldedSource.reset(new standin::GuardedString(bench::FoldOneByteLetters(View(*source, n()))));
    foldedFind.reset(new standin::GuardedString(bench::FoldOneByteLetters(View(*find, m()))));
  }
  // A one-byte find that the text lacks, for a full scan; 0 when the text
  // holds every byte value.
  uint8_t Absent() {
    if (!absentFind) absentFind.reset(new standin::GuardedString(std::string(1, char(bench::AbsentByte(text(), n())))));
    return absentFind->content()[0];
  }
  // n bytes and a byte they lack, for memchr's full scan: the text itself,
  // or, where it holds all 256 values (random bytes do), a copy with its
  // zero bytes made ones.
  const uint8_t* Lacking(uint8_t* lacked) {
    *lacked = Absent();
    if (*lacked) return text();
    if (!withoutZeros) {
      std::string copy(View(*source, n()));
      std::replace(copy.begin(), copy.end(), '\0', '\1');
      withoutZeros.reset(new standin::GuardedString(copy));
    }
    return withoutZeros->content();
  }
};

class Texts {
 public:
  explicit Texts(const Options& options) : options_(options) {}

  // The haystack for key, made by make() when it is not one of the two in
  // use (a worst case and its random text take turns).
  InUse* Use(const std::string& key, const std::function<bool(Haystack*, std::string*)>& make) {
    for (const std::unique_ptr<InUse>& kept : inUse_)
      if (kept->key == key) return kept.get();
    if (inUse_.size() == 2) inUse_.erase(inUse_.begin());
    std::unique_ptr<InUse> made(new InUse);
    made->key = key;
    std::string error;
    if (!make(&made->haystack, &error)) {
      fprintf(stderr, "textsearch_bench: %s: %s\n", key.c_str(), error.c_str());
      exit(1);
    }
    std::string& text = made->haystack.text;
    made->length = uint32_t(text.size());
    made->source.reset(new standin::GuardedString(text));
    made->find.reset(new standin::GuardedString(std::string_view(text).substr(text.size() - made->haystack.needleLength)));
    std::string().swap(text);  // the methods and the peers read the host's copy
    inUse_.push_back(std::move(made));
    return inUse_.back().get();
  }

  InUse* Large(const Needle& needle) {
    return Use(needle.corpus + "/" + Label(needle), [&](Haystack* haystack, std::string* error) {
      const std::string* body = Corpus(needle.corpus, error);
      if (!body || !Pairs(error)) return false;
      if (IsSecondByte(needle)) return bench::MakeCharacterHaystack(*body, uint8_t(needle.bytes[0]), pairs_, haystack, error);
      return bench::MakeHaystack(*body, needle.bytes, pairs_, haystack, error);
    });
  }

  InUse* Cached(const Needle& needle) {
    return Use("cache/" + needle.corpus + "/" + Label(needle), [&](Haystack* haystack, std::string* error) {
      const std::string* body = Corpus(needle.corpus, error);
      return body && Pairs(error) &&
             bench::MakeCacheHaystack(*body, needle.bytes, options_.cacheKib << 10, pairs_, haystack, error);
    });
  }

  InUse* Worst(const std::string& family, bool hostile) {
    return Use("worst/" + family + (hostile ? "/hostile" : "/random"), [&](Haystack* haystack, std::string* error) {
      return bench::MakeWorstCase(family, hostile, haystack, error);
    });
  }

  InUse* Dense(const std::string& name) {
    return Use("dense/" + name, [&](Haystack* haystack, std::string* error) {
      return bench::MakeDense(name, options_.denseMib << 20, haystack, error);
    });
  }

  // The head of the Japanese corpus for the loop over matches; matches is
  // set once the text is made.
  InUse* Loop(std::string_view needle, bench::Matches* matches) {
    return Use("loop/" + std::string(needle), [&](Haystack* haystack, std::string* error) {
      const std::string* body = Corpus("ja", error);
      if (body) bench::MakeLoopText(*body, needle, options_.loopMib << 20, haystack, matches);
      return body != nullptr;
    });
  }

  InUse* Adversarial(const std::string& family, uint32_t m) {
    return Use("adv/" + family + "/" + std::to_string(m), [&](Haystack* haystack, std::string* error) {
      return bench::MakeAdversarial(family, m, options_.adversarialKib << 10, haystack, error);
    });
  }

  InUse* Small(const Needle& needle) {
    return Use("small/" + needle.corpus + "/" + Label(needle), [&](Haystack* haystack, std::string* error) {
      const std::string* corpus = Corpus(needle.corpus, error);
      return corpus && Pairs(error) && bench::MakeSmallHaystack(*corpus, needle.bytes, kSmallSource, pairs_, haystack, error);
    });
  }

 private:
  bool Pairs(std::string* error) {
    return !pairs_.table.empty() || bench::ReadCp932Pairs(options_.corpus + "/cp932_pairs.bin", &pairs_, error);
  }

  const std::string* Corpus(const std::string& name, std::string* error) {
    if (corpusName_ != name) {
      corpusName_.clear();
      const std::string file = options_.corpus + "/" + (name == "ja" ? "ja.sjis" : "en.txt");
      if (!bench::ReadWholeFile(file, &corpus_, error)) return nullptr;
      corpusName_ = name;
    }
    return &corpus_;
  }

  const Options& options_;
  std::string corpusName_, corpus_;
  bench::Cp932Pairs pairs_;
  std::vector<std::unique_ptr<InUse>> inUse_;
};

std::unique_ptr<Texts> g_texts;

// The timed loop around search, an answer of a 1-based position, after one
// checked call outside it. Nothing else runs in the loop: pausing the timer
// reads the thread's CPU time, which under Wine is a read of /proc and cost
// the small character searches there about 100 ns a call when it was done
// every 1024 calls.
template <typename Search>
void Measure(benchmark::State& state, const std::string& name, int32_t expected, uint32_t bytes, Search search) {
  if (!g_checked.count(name)) {
    const int32_t answer = search();
    if (answer != expected) {
      fprintf(stderr, "textsearch_bench: %s answers %d, not %d\n", name.c_str(), int(answer), int(expected));
      g_failed = true;
      state.SkipWithError("wrong answer");
      return;
    }
    g_checked.insert(name);
  }
  for (auto _ : state) benchmark::DoNotOptimize(search());
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["text_bytes"] = bytes;  // what one search reads, for the report
}

typedef std::function<InUse*()> TextFor;

// Benchmarks are registered a group at a time (those of one needle, say) and
// run in rounds: each round runs every benchmark of the group once, so that a
// method and what it is compared with are measured side by side, not minutes
// apart, and a burst of load on the shared machine falls on both. The report
// takes the median over the rounds.
struct Pending {
  std::string name;
  benchmark::TimeUnit unit;
  std::function<void(benchmark::State&, const std::string&)> run;
};
std::vector<Pending> g_pending;

void Register(const std::string& name, benchmark::TimeUnit unit,
              const std::function<void(benchmark::State&, const std::string&)>& run) {
  g_pending.push_back(Pending{name, unit, run});
}

void RegisterRounds(const Options& options, int rounds = 0) {
  for (int round = 0; round < (rounds ? rounds : options.rounds); ++round) {
    for (const Pending& pending : g_pending) {
      const std::string name = pending.name;
      const auto run = pending.run;
      benchmark::internal::Benchmark* benchmark =
          benchmark::RegisterBenchmark(name.c_str(), [name, run](benchmark::State& state) { run(state, name); });
      benchmark->Unit(pending.unit)->UseRealTime();
      if (pending.unit == benchmark::kNanosecond && options.smallMinTime > 0) benchmark->MinTime(options.smallMinTime);
    }
  }
  g_pending.clear();
}

void SkipNote(const std::string& name, const char* method) {
  fprintf(stderr, "textsearch_bench: %s skipped: %s is not registered\n", name.c_str(), method);
}

// What a method is given: the text and its needle, their folded copies, or
// the text and a byte it lacks (answer 0).
enum class Strings { kAsIs, kFolded, kAbsentByte };

// A Start that stands for the needle's own character position: the
// character search begins at its match, and what it takes is the walk there,
// which counts every character before it.
constexpr int32_t kStartAtTheMatch = -1;

// A method of an implementation, called as the host calls it, by name.
// Start is 0 for the methods without one; matchMode is set before the
// timing (and the method checked for) when it is not negative.
void RegisterMethod(const std::string& name, benchmark::TimeUnit unit, const Implementation& implementation,
                    const std::string& method, int32_t start, int32_t matchMode, TextFor textFor,
                    Strings strings = Strings::kAsIs) {
  const RegisteredMethod* search = implementation.Find(method);
  const RegisteredMethod* checkType = implementation.Find("xsr_InStrCheckType");
  if (!search) return SkipNote(name, method.c_str());
  if (matchMode >= 0 && !checkType) return SkipNote(name, "xsr_InStrCheckType");
  const bool byCharacter = method == "xsr_InStr" || method == "xsr_StartInStr";
  Register(name, unit, [=](benchmark::State& state, const std::string& name) {
    InUse* text = textFor();
    if (matchMode >= 0) standin::CallMethod(*checkType, {uint32_t(matchMode)});
    if (strings == Strings::kFolded) text->Fold();
    if (strings == Strings::kAbsentByte && !text->Absent()) {
      fprintf(stderr, "textsearch_bench: %s: the text holds every byte value\n", name.c_str());
      g_failed = true;
      return state.SkipWithError("no absent byte");
    }
    const bool folded = strings == Strings::kFolded;
    std::vector<uint32_t> arguments;
    if (start) arguments.push_back(uint32_t(start == kStartAtTheMatch ? text->haystack.charPosition : start));
    arguments.push_back(standin::Word((folded ? text->foldedSource : text->source)->get()));
    arguments.push_back(standin::Word((folded ? text->foldedFind : strings == Strings::kAbsentByte ? text->absentFind
                                                                                               : text->find)->get()));
    const int32_t expected = strings == Strings::kAbsentByte ? 0
                             : byCharacter                  ? text->haystack.charPosition
                                                            : text->haystack.bytePosition;
    Measure(state, name, expected, text->n(),
            [search, &arguments] { return int32_t(standin::CallMethod(*search, arguments)); });
  });
}

// A peer over the haystack's bytes.
void RegisterPeer(const std::string& name, TextFor textFor,
                  int32_t (*peer)(const uint8_t*, uint32_t, const uint8_t*, uint32_t)) {
  Register(name, benchmark::kMillisecond, [=](benchmark::State& state, const std::string& name) {
    InUse* text = textFor();
    Measure(state, name, text->haystack.bytePosition, text->n(),
            [text, peer] { return peer(text->text(), text->n(), text->needle(), text->m()); });
  });
}

// glibc's memchr for a byte the text lacks: the speed of reading the text,
// which every figure of the report stands beside.
void RegisterMemchrText(const std::string& name, TextFor textFor) {
#if BENCH_GLIBC_PEERS
  Register(name, benchmark::kMicrosecond, [=](benchmark::State& state, const std::string& name) {
    InUse* text = textFor();
    uint8_t lacked;
    const uint8_t* bytes = text->Lacking(&lacked);
    Measure(state, name, 0, text->n(), [text, bytes, lacked] { return peers::Memchr(bytes, text->n(), &lacked, 1); });
  });
#else
  (void)name, (void)textFor;
#endif
}

#if BENCH_GLIBC_PEERS
void RegisterIconvRoute(const std::string& name, TextFor textFor) {
  Register(name, benchmark::kMillisecond, [=](benchmark::State& state, const std::string& name) {
    static peers::IconvRoute route;
    InUse* text = textFor();
    Measure(state, name, text->haystack.charPosition, text->n(),
            [text] { return route.Find(text->text(), text->n(), text->needle(), text->m()); });
  });
}

#endif

// A one-byte needle that stands as a second byte all over the text: the
// byte search would stop at the first of those, so it runs for a byte the
// text lacks, a full scan of the same bytes.
void RegisterSecondByte(const std::string& name, const Implementation& ours, TextFor text) {
  const auto ms = benchmark::kMillisecond;
  RegisterMethod(name + "InStr", ms, ours, "xsr_InStr", 0, 0, text);
  RegisterMethod(name + "InStr_exact", ms, ours, "xsr_InStr", 0, 2, text);
  RegisterMethod(name + "InStrB_absent", ms, ours, "xsr_InStrB", 0, -1, text, Strings::kAbsentByte);
  RegisterMemchrText(name + "memchr_text", text);
}

void RegisterLarge(const Needle& needle, const Implementation& ours) {
  const TextFor text = [needle] { return g_texts->Large(needle); };
  const auto ms = benchmark::kMillisecond;
  const std::string name = "text/" + needle.corpus + "/" + Label(needle) + "/";
  if (IsSecondByte(needle)) return RegisterSecondByte(name, ours, text);
  RegisterMethod(name + "InStrB", ms, ours, "xsr_InStrB", 0, -1, text);
  RegisterPeer(name + "bm_horspool", text, peers::HorspoolSearcher);
  // Case-blind in the automatic mode when the needle has a one-byte letter;
  // then also exact (match mode 2), and exact over the folded copies: the
  // same candidates without the folding.
  RegisterMethod(name + "InStr", ms, ours, "xsr_InStr", 0, 0, text);
  // What counting the characters alone costs, on the first needle of each length.
  if (Index(needle) == 0) RegisterMethod(name + "StartInStr_walk", ms, ours, "xsr_StartInStr", kStartAtTheMatch, 0, text);
  if (bench::HasOneByteLetter(needle.bytes)) {
    RegisterMethod(name + "InStr_exact", ms, ours, "xsr_InStr", 0, 2, text);
    RegisterMethod(name + "InStr_folded", ms, ours, "xsr_InStr", 0, 2, text, Strings::kFolded);
  }
  RegisterMemchrText(name + "memchr_text", text);
#if BENCH_GLIBC_PEERS
  if (Length(needle) == 1) RegisterPeer(name + "memchr", text, peers::Memchr);
  RegisterPeer(name + "memmem", text, peers::Memmem);
  // The iconv route hardly depends on the needle: the first needle of each length.
  if (Index(needle) == 0) RegisterIconvRoute(name + "iconv_u32find", text);
#endif
}

// The first needles of each length again, in a text that stays in cache.
void RegisterCached(const Needle& needle, const Implementation& ours) {
  const TextFor text = [needle] { return g_texts->Cached(needle); };
  const auto us = benchmark::kMicrosecond;
  const std::string name = "cache/" + needle.corpus + "/" + Label(needle) + "/";
  RegisterMethod(name + "InStrB", us, ours, "xsr_InStrB", 0, -1, text);
  RegisterMethod(name + "InStr", us, ours, "xsr_InStr", 0, 0, text);
  RegisterMemchrText(name + "memchr_text", text);
}

// Each worst case and the same calls over random bytes, side by side: the
// report divides their times.
void RegisterWorst(const std::string& family, const Implementation& ours) {
  for (bool hostile : {true, false}) {
    const TextFor text = [family, hostile] { return g_texts->Worst(family, hostile); };
    const std::string name = "worst/" + family + (hostile ? "/hostile/" : "/random/");
    const auto ms = benchmark::kMillisecond;
    // dense_8140's pattern is at 2 as bytes: the byte search has nothing to scan.
    // The Start methods from the second position: the same scan after a
    // start of their own.
    if (family != "dense_8140") {
      RegisterMethod(name + "InStrB", ms, ours, "xsr_InStrB", 0, -1, text);
      RegisterMethod(name + "StartInStrB", ms, ours, "xsr_StartInStrB", 2, -1, text);
    }
    RegisterMethod(name + "InStr", ms, ours, "xsr_InStr", 0, 0, text);
    RegisterMethod(name + "StartInStr", ms, ours, "xsr_StartInStr", 2, 0, text);
    RegisterMethod(name + "InStr_exact", ms, ours, "xsr_InStr", 0, 2, text);
    RegisterMethod(name + "StartInStr_exact", ms, ours, "xsr_StartInStr", 2, 2, text);
    RegisterMemchrText(name + "memchr_text", text);
  }
}

// The pattern inside the characters everywhere: the character search in
// both modes, beside memchr over the same text.
void RegisterDense(const std::string& dense, const Implementation& ours) {
  const TextFor text = [dense] { return g_texts->Dense(dense); };
  const std::string name = "dense/" + dense + "/";
  RegisterMethod(name + "InStr", benchmark::kMillisecond, ours, "xsr_InStr", 0, 0, text);
  RegisterMethod(name + "InStr_exact", benchmark::kMillisecond, ours, "xsr_InStr", 0, 2, text);
  RegisterMemchrText(name + "memchr_text", text);
}

// The adversarial families: the byte search where the pattern is not found
// earlier as bytes, the character search on every family.
void RegisterAdversarial(const std::string& family, uint32_t m, const Implementation& ours) {
  const TextFor text = [family, m] { return g_texts->Adversarial(family, m); };
  const std::string name = "adv/" + family + "/" + std::to_string(m) + "/";
  if (family != "sjis_mid") RegisterMethod(name + "InStrB", benchmark::kMillisecond, ours, "xsr_InStrB", 0, -1, text);
  RegisterMethod(name + "InStr", benchmark::kMillisecond, ours, "xsr_InStr", 0, 0, text);
  RegisterMemchrText(name + "memchr_text", text);
#if BENCH_GLIBC_PEERS
  if (family != "sjis_mid") RegisterPeer(name + "memmem", text, peers::Memmem);
#endif
}

void RegisterSmall(const Needle& needle, const Implementation& ours, const Implementation& straight,
                   const Implementation& plainLoop) {
  const TextFor text = [needle] { return g_texts->Small(needle); };
  const std::string name = "small/" + needle.corpus + "/" + Label(needle) + "/";
  struct Call {
    const char* label;
    const char* method;
    int32_t start, matchMode;
  };
  // Start 9: a later start, still before the needle.
  const Call calls[] = {{"InStrB", "xsr_InStrB", 0, -1},       {"StartInStrB", "xsr_StartInStrB", 9, -1},
                        {"InStr", "xsr_InStr", 0, 0},          {"StartInStr", "xsr_StartInStr", 9, 0},
                        {"InStr_exact", "xsr_InStr", 0, 2}};
  for (const Call& call : calls)
    for (const Implementation* implementation : {&ours, &straight, &plainLoop})
      if (implementation->Find(call.method))  // the plain loop has the byte methods only
        RegisterMethod(name + implementation->prefix + call.label, benchmark::kNanosecond, *implementation,
                       call.method, call.start, call.matchMode, text);
  RegisterMemchrText(name + "memchr_text", text);
}

// Every match of ファイル in the head of the Japanese text, one call after
// another from just past the last match, as a program loops: by characters
// each call walks the text from its start again, by bytes it starts where it
// is told. The answer is the count of matches.
void RegisterLoop(const Implementation& ours, uint32_t mib) {
  static const char kFile[] = "\x83\x74\x83\x40\x83\x43\x83\x8B";  // ファイル in CP932
  static bench::Matches matches;
  const TextFor text = [] { return g_texts->Loop(kFile, &matches); };
  const std::string name = "loop/ja/" + std::to_string(mib) + "MiB/";
  const RegisteredMethod* checkType = ours.Find("xsr_InStrCheckType");
  for (const bool byCharacter : {false, true}) {
    const char* method = byCharacter ? "xsr_StartInStr" : "xsr_StartInStrB";
    const RegisteredMethod* search = ours.Find(method);
    if (!search || (byCharacter && !checkType)) {
      SkipNote(name, search ? "xsr_InStrCheckType" : method);
      continue;
    }
    Register(name + (method + 4), benchmark::kMillisecond, [=](benchmark::State& state, const std::string& name) {
      InUse* in = text();
      if (byCharacter) standin::CallMethod(*checkType, {0});
      const uint32_t source = standin::Word(in->source->get()), find = standin::Word(in->find->get());
      // Past a whole match: its length in the positions the method counts.
      const int32_t step = int32_t(byCharacter ? bench::CountCharacters(in->needle(), in->m()) : in->m());
      // One argument list, its Start changed call by call: a list built for
      // each call is a heap allocation, which under Wine takes the heap's lock
      // and cost each call more than the DLL's search.
      std::vector<uint32_t> arguments{1, source, find};
      Measure(state, name, byCharacter ? matches.characters : matches.bytes, in->n(), [=, &arguments] {
        int32_t count = 0;
        arguments[0] = 1;
        for (int32_t p = int32_t(standin::CallMethod(*search, arguments)); p > 0;
             arguments[0] = uint32_t(p + step), p = int32_t(standin::CallMethod(*search, arguments)))
          ++count;
        return count;
      });
      state.counters["matches"] = byCharacter ? matches.characters : matches.bytes;
    });
  }
  RegisterMemchrText(name + "memchr_text", text);
}

// The stand-in host's string services alone, called as every character
// search calls them: Source and find locked, then both unlocked. The stand-in
// keeps no record here, but queues each lock to check that the unlocks come
// in order, which a real host need not; this is that share of the small
// character searches' time.
void RegisterHostServices(const Needle& needle) {
  Register("small/host/services/lock_unlock", benchmark::kNanosecond,
           [needle](benchmark::State& state, const std::string& name) {
             typedef void(HOST_CALL * StringService)(const HostString*);
             const auto lock = reinterpret_cast<StringService>(standin::HostResolver()("REALLockString"));
             const auto unlock = reinterpret_cast<StringService>(standin::HostResolver()("REALUnlockString"));
             InUse* text = g_texts->Small(needle);
             const HostString* source = text->source->get();
             const HostString* find = text->find->get();
             Measure(state, name, 1, text->n(), [=] {
               lock(source);
               lock(find);
               unlock(source);
               unlock(find);
               return 1;
             });
           });
}

// Which vector code the plugin runs: AVX2 where the processor has it, unless
// the plugin is the build held to SSE2.
void RecordSimdLevel(const std::string& plugin) {
  const bool avx2 = __builtin_cpu_supports("avx2");
  const bool held = plugin.find("textsearch_sse2") != std::string::npos;
  benchmark::AddCustomContext("plugin", plugin);
  benchmark::AddCustomContext("cpu_avx2", avx2 ? "yes" : "no");
  benchmark::AddCustomContext("simd_level", avx2 && !held ? "AVX2" : held ? "SSE2 (textsearch_sse2)" : "SSE2");
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--corpus=", 0) == 0) options->corpus = arg.substr(9);
    else if (arg.rfind("--plugin=", 0) == 0) options->plugin = arg.substr(9);
    else if (arg.rfind("--adversarial_kib=", 0) == 0) options->adversarialKib = uint32_t(atoi(arg.c_str() + 18));
    else if (arg.rfind("--dense_mib=", 0) == 0) options->denseMib = uint32_t(atoi(arg.c_str() + 12));
    else if (arg.rfind("--cache_kib=", 0) == 0) options->cacheKib = uint32_t(atoi(arg.c_str() + 12));
    else if (arg.rfind("--cache_needles=", 0) == 0) options->cacheNeedles = atoi(arg.c_str() + 16);
    else if (arg.rfind("--loop_mib=", 0) == 0) options->loopMib = uint32_t(atoi(arg.c_str() + 11));
    else if (arg.rfind("--small_needles=", 0) == 0) options->smallNeedles = atoi(arg.c_str() + 16);
    else if (arg.rfind("--rounds=", 0) == 0) options->rounds = atoi(arg.c_str() + 9);
    else if (arg.rfind("--small_min_time=", 0) == 0) options->smallMinTime = atof(arg.c_str() + 17);
    else {
      fprintf(stderr, "textsearch_bench: unknown argument %s\n", arg.c_str());
      return false;
    }
  }
  if (options->corpus.empty() || options->adversarialKib == 0 || options->denseMib == 0 || options->denseMib > 1024 ||
      options->cacheKib == 0 || options->loopMib == 0 || options->loopMib > 1024 || options->rounds < 1) {
    fprintf(stderr,
            "usage: textsearch_bench --corpus=DIR [--plugin=FILE] [--adversarial_kib=N] [--dense_mib=N] [--rounds=N] "
            "[--small_min_time=SECONDS] [--small_needles=K] [--cache_kib=N] [--cache_needles=K] [--loop_mib=N] "
            "[benchmark flags]\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;

  std::string error;
  std::vector<Needle> needles;
  if (!bench::ReadNeedles(options.corpus + "/needles.tsv", &needles, &error)) {
    fprintf(stderr, "textsearch_bench: %s\n", error.c_str());
    return 2;
  }
  standin::ResetHost();
  std::unique_ptr<standin::Plugin> plugin = standin::LoadPlugin(options.plugin.c_str(), /*freshCopy=*/false, &error);
  if (!plugin) {
    fprintf(stderr, "textsearch_bench: cannot load %s: %s\n", options.plugin.c_str(), error.c_str());
    return 2;
  }
  RecordSimdLevel(options.plugin);
  const std::unique_ptr<standin::Plugin> straightPlugin = standin::StartPlugin(straightforward::PluginMain);
  const std::unique_ptr<standin::Plugin> plainPlugin = standin::StartPlugin(plain::PluginMain);
  const Implementation ours{"", &plugin->methods}, straight{"straight_", &straightPlugin->methods};
  const Implementation plainLoop{"plain_", &plainPlugin->methods};
  // Nothing reads the host's record while the benchmarks run; kept, it would
  // grow with every character search and be timed with it.
  standin::KeepHostRecord(false);
  g_texts.reset(new Texts(options));

  for (const Needle& needle : needles) {
    RegisterLarge(needle, ours);
    RegisterRounds(options);
  }
  for (const Needle& needle : needles) {
    if (Index(needle) >= options.cacheNeedles || needle.group != "random") continue;
    RegisterCached(needle, ours);
    RegisterRounds(options);
  }
  for (const char* family : {"a_first", "a_last", "ab_first", "ab_last", "sjis_last", "sjis_mid"}) {
    for (uint32_t m : kAdversarialLengths) {
      RegisterAdversarial(family, m, ours);
      RegisterRounds(options);
    }
  }
  for (const char* family : bench::kWorstFamilies) {
    RegisterWorst(family, ours);
    RegisterRounds(options);
  }
  for (const char* dense : bench::kDenseTexts) {
    RegisterDense(dense, ours);
    RegisterRounds(options);
  }
  // One round: by characters the loop takes seconds.
  RegisterLoop(ours, options.loopMib);
  RegisterRounds(options, 1);
  for (const Needle& needle : needles) {
    const bool small = Index(needle) < options.smallNeedles &&
                       std::find(std::begin(kSmallLengths), std::end(kSmallLengths), Length(needle)) != std::end(kSmallLengths);
    if (small) RegisterSmall(needle, ours, straight, plainLoop);
  }
  if (!needles.empty()) RegisterHostServices(needles.front());
  RegisterRounds(options);  // the small inputs all together: their texts are made in no time

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_texts.reset();
  if (g_failed) fprintf(stderr, "textsearch_bench: some searches gave wrong answers (see above)\n");
  return g_failed ? 1 : 0;
}
