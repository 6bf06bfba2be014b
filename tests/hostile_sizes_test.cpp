// Hostile sizes: Start at the ends of the Integer range, lengths near 2^31 - 1
// (a record whose length word is that large over a megabyte of real bytes, for
// searches that end early), patterns longer than the text, texts of lead
// bytes only and texts that end in a lead byte.
//
// A host's strings are always backed by their whole length, and a search may
// read anywhere below it (the long-range scans read ahead of the match by a
// multiple of the pattern's length). What holds over the megabyte is what the
// tests show: a search for a pattern of up to kShortPattern bytes that is
// found early stays inside it.
#include <limits.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "tests/plugin_under_test.h"
#include "textsearch/search_plan.h"

namespace {

// A host string whose length word says `length` bytes while only kReadable
// bytes exist: the content, filler after it, then an inaccessible page. The
// search must end inside them, or the test faults. Mapped low enough that
// content + length stays inside the address space, as it does for any real
// string; where no such place can be had the tests that need one are skipped.
class HugeString {
 public:
  static constexpr size_t kReadable = size_t(1) << 20;

  HugeString(const std::string& content, uint32_t length) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_ = page + kReadable + page;
    for (uintptr_t hint : {0x10000000u, 0x08000000u, 0x04000000u, 0x60000000u}) {
      void* at = mmap(reinterpret_cast<void*>(hint), size_, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
      if (at == reinterpret_cast<void*>(hint)) {
        base_ = static_cast<uint8_t*>(at);
        break;
      }
      if (at != MAP_FAILED) munmap(at, size_);
    }
    if (!base_) return;
    uint8_t* bytes = base_ + page;
    memset(bytes, '.', kReadable);
    memcpy(bytes, content.data(), content.size());
    mprotect(bytes + kReadable, page, PROT_NONE);
    record_ = reinterpret_cast<HostString*>(base_);
    *record_ = HostString{standin::kJunkWord, bytes - 1, standin::kJunkWord, length};
  }
  ~HugeString() {
    if (base_) munmap(base_, size_);
  }
  bool mapped() const { return base_ != nullptr; }
  uint32_t word() const { return standin::Word(record_); }
  const uint8_t* content() const { return record_->buffer + 1; }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  HostString* record_ = nullptr;
};

constexpr uint32_t kLongest = INT32_MAX;  // the largest length a string can have
constexpr size_t kShortPattern = 64;       // the longest pattern the over-long records are searched for

class HostileSizeTest : public ::testing::Test {
 protected:
  PluginUnderTest plugin{TEXTSEARCH_PLUGIN};
  int32_t Search(const char* method, int32_t start, uint32_t source, uint32_t find) {
    const std::string name = method;
    if (name == "xsr_InStr" || name == "xsr_InStrB") return plugin.CallInteger(method, {source, find});
    return plugin.CallInteger(method, {uint32_t(start), source, find});
  }
  int32_t Search(const char* method, int32_t start, const std::string& source, const std::string& find) {
    return Search(method, start, StringArgument(source).word(), StringArgument(find).word());
  }
};

TEST_F(HostileSizeTest, StartAtTheEndsOfTheIntegerRangeGivesZero) {
  for (int32_t start : {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX - 1, INT_MAX})
    for (const char* method : {"xsr_StartInStrB", "xsr_StartInStr"})
      for (const char* find : {"a", "ab", "\x82"}) {
        EXPECT_EQ(Search(method, start, "abab\x82", find), 0) << method << " from " << start << ", find " << find;
        // A character search uses up a one-shot exact mode all the same; a
        // byte search leaves it for the next character search.
        plugin.Call("xsr_InStrCheckType", {1});
        Search(method, start, "abab\x82", find);
        EXPECT_EQ(Search("xsr_InStr", 1, "abcABC", "ABC"), std::string(method) == "xsr_StartInStr" ? 1 : 4)
            << method << " from " << start;
      }
  EXPECT_EQ(standin::HeldLocks(), 0);
  EXPECT_TRUE(standin::LocksPairedInOrder());
}

TEST_F(HostileSizeTest, LengthsNearTheLargestEndEarlyWithoutReadingOn) {
  // Characters: x x a b c, one of two bytes, A, forty 1s, one of two bytes
  // whose second byte is @ (character 48), @ (character 49).
  HugeString early("xxabc\x82\xA0" "A" + std::string(40, '1') + "\x82\x40" "@", kLongest);
  HugeString almost("xxabc", kLongest - 1);
  HugeString small("abc", 3);
  if (!early.mapped() || !almost.mapped() || !small.mapped()) GTEST_SKIP() << "no room below 2^31 for the strings";
  StringArgument abc("abc"), c("c"), bc("bc"), ABC("ABC"), at("@");
  const struct {
    const char* method;
    int32_t start;
    const HugeString& source;
    uint32_t find;
    int32_t expected;
  } kCases[] = {
      {"xsr_InStrB", 1, early, abc.word(), 3},
      {"xsr_InStrB", 1, early, c.word(), 5},  // the one-byte loop
      {"xsr_StartInStrB", 2, early, abc.word(), 3},
      {"xsr_StartInStrB", 2, almost, abc.word(), 3},
      // Start - 1 + m just past the length: no fit, and nothing read.
      {"xsr_StartInStrB", INT_MAX, early, bc.word(), 0},
      {"xsr_StartInStrB", INT_MAX - 1, early, abc.word(), 0},
      {"xsr_StartInStrB", INT_MAX - 1, almost, bc.word(), 0},
      // A find whose length word is the largest never fits a real text.
      {"xsr_InStrB", 1, small, early.word(), 0},
      {"xsr_StartInStrB", 1, small, early.word(), 0},
      {"xsr_InStr", 1, early, abc.word(), 3},
      {"xsr_StartInStr", 2, early, ABC.word(), 3},
      {"xsr_InStr", 1, early, at.word(), 49},  // past a hit on a second byte, 49 bytes in
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Search(c.method, c.start, c.source.word(), c.find), c.expected) << c.method << " from " << c.start;

  // The plans alone, over a range of the largest length: the byte filter,
  // and the case-blind character filter with its count.
  const uint8_t* exact = reinterpret_cast<const uint8_t*>("bc\x82");
  SearchPlan bytePlan = PlanByteSearch(exact, 3, kLongest);
  EXPECT_EQ(::Search(bytePlan, early.content(), kLongest).at, 3u);
  SearchPlan charPlan = PlanCharSearch(SearchMode::kFolded, reinterpret_cast<const uint8_t*>("ABC"), 3, nullptr,
                                       nullptr, kLongest);
  const SearchResult found = ::Search(charPlan, early.content(), kLongest);
  EXPECT_EQ(found.at, 2u);
  EXPECT_EQ(found.chars, 2u);
}

// Defined below.
std::string Digits(size_t length);

TEST_F(HostileSizeTest, ShortPatternsFoundEarlyInTheLongestRecordStayInsideItsRealBytes) {
  for (size_t m = 1; m <= kShortPattern; m += m < 8 ? 1 : 7) {
    const std::string find = Digits(m);
    for (const size_t at : {size_t(0), size_t(4096)}) {
      HugeString source(std::string(at, '.') + find, kLongest);  // the filler is dots: one match
      if (!source.mapped()) GTEST_SKIP() << "no room below 2^31 for the string";
      StringArgument pattern(find);
      const int32_t expected = int32_t(at + 1);
      for (const char* method : {"xsr_InStrB", "xsr_StartInStrB", "xsr_InStr", "xsr_StartInStr"})
        EXPECT_EQ(Search(method, 1, source.word(), pattern.word()), expected) << method << ", " << m << " bytes at " << at;
    }
  }
}

// Digits only: one-byte characters, matched exactly, so that byte and
// character positions agree; aperiodic, so that each long piece occurs once.
std::string Digits(size_t length) {
  std::string digits;
  uint32_t state = 12345;
  while (digits.size() < length) {
    state = state * 1103515245u + 12345u;
    digits.push_back(char('0' + (state >> 16) % 10));
  }
  return digits;
}

TEST_F(HostileSizeTest, PatternsLongerThanTheTextOrItsRestGiveZero) {
  const std::string text = Digits(70000);  // longer than the scanners' blocks
  const struct {
    int32_t start;
    std::string source, find;
    int32_t expected;
  } kCases[] = {
      {1, "abc", "abcd", 0},
      {2, "abc", "abc", 0},
      {3, "abc", "bc", 0},
      {1, text, text + "0", 0},
      {2, text, text, 0},
      {1, text, text, 1},
      {1, text.substr(0, 2049), text, 0},
      {1, text, text.substr(70000 - 2049), 70000 - 2049 + 1},  // past the longest pattern of the block-wise scan
      {1, text, text.substr(30000, 2048), 30000 + 1},
      {30002, text, text.substr(30000, 2048), 0},
  };
  for (const auto& c : kCases)
    for (const char* method : {"xsr_StartInStrB", "xsr_StartInStr"})
      EXPECT_EQ(Search(method, c.start, c.source, c.find), c.expected)
          << method << " from " << c.start << ", " << c.source.size() << " and " << c.find.size() << " bytes";
}

TEST_F(HostileSizeTest, TextsOfLeadBytesOnlyPairThemFromTheStart) {
  for (size_t n : {1, 2, 3, 31, 32, 33, 63, 64, 65, 101})
    for (const std::string unit : {"\x82", "\x81\xFC\xE0\x9F"}) {
      std::string text;
      while (text.size() < n) text += unit;
      text.resize(n);
      const std::string first = text.substr(0, 1), pair = text.substr(0, 2);
      const int32_t characters = int32_t(n + 1) / 2;  // a last lead byte on its own when n is odd
      for (int32_t c = 1; c <= characters + 1; ++c) {
        const std::string shown = testing::PrintToString(text) + " from " + std::to_string(c);
        // Each character starts with the same byte only for a text of one lead byte repeated.
        if (unit.size() == 1) {
          EXPECT_EQ(Search("xsr_StartInStr", c, text, first), c <= characters ? c : 0) << shown;
          if (n > 1) {
            EXPECT_EQ(Search("xsr_StartInStr", c, text, pair), c <= int32_t(n / 2) ? c : 0) << shown;
          }
        } else {
          // Only the odd characters begin with the first byte.
          const int32_t odd = c % 2 ? c : c + 1;
          EXPECT_EQ(Search("xsr_StartInStr", c, text, first), odd <= characters ? odd : 0) << shown;
        }
      }
      for (int32_t b = 1; b <= int32_t(n) + 1; ++b)
        EXPECT_EQ(Search("xsr_StartInStrB", b, text, text.substr(size_t(b - 1) % n, 1)), b <= int32_t(n) ? b : 0);
      // A letter after them is a character of its own only after an even run.
      EXPECT_EQ(Search("xsr_InStr", 1, text + "a", "A"), n % 2 ? 0 : characters + 1) << testing::PrintToString(text);
    }
}

TEST_F(HostileSizeTest, TextsEndingInALeadByteKeepItAsACharacterOfItsOwn) {
  for (int32_t k : {0, 1, 2, 30, 31, 32, 33, 63, 64}) {
    const std::string text = std::string(size_t(k), 'x') + "\x82";
    const std::string shown = std::to_string(k) + " x then a lead byte";
    EXPECT_EQ(Search("xsr_InStr", 1, text, "\x82"), k + 1) << shown;
    EXPECT_EQ(Search("xsr_StartInStr", k + 1, text, "\x82"), k + 1) << shown;
    EXPECT_EQ(Search("xsr_StartInStr", k + 2, text, "\x82"), 0) << shown;
    EXPECT_EQ(Search("xsr_InStrB", 1, text, "\x82"), k + 1) << shown;
    EXPECT_EQ(Search("xsr_InStr", 1, text, "\x82\x40"), 0) << shown;
    if (k > 0) {
      EXPECT_EQ(Search("xsr_InStr", 1, text, "x\x82"), k) << shown;
      EXPECT_EQ(Search("xsr_InStr", 1, text, "X\x82"), k) << shown;
    }
  }
  // A find that ends in a lead byte matches where the text's lead byte begins
  // a character of two: the match begins on a boundary.
  EXPECT_EQ(Search("xsr_InStr", 1, "xy\x82\xA0", "y\x82"), 2);
  EXPECT_EQ(Search("xsr_InStr", 1, "XY\x82\xA0", "y\x82"), 2);
}

}  // namespace
