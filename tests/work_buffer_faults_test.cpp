// The verified search's two work buffers failing, over searches that end in
// every way: whichever allocation fails, the call gives 0, releases what it
// obtained exactly once, unlocks both strings in order, leaves the match mode
// as it was, and leaves nothing behind that changes the next search.
#include <string>

#include "tests/in_process_textsearch.h"
#include "tests/plugin_under_test.h"
#include "textsearch/char_search.h"
#include "textsearch/search_methods.h"

namespace {

using standin::Call;
using standin::HostEvent;

struct VerifiedCase {
  const char* name;
  int32_t start;
  std::string source, find;  // find holds a two-byte character whose second byte is a letter
  int32_t expected;
};

// Patterns up to 256 bytes keep their case bits on the stack; these take the
// heap, and each begins with 300 dots, so each candidate is one character
// of the text followed by the same 300.
const std::string kDots(300, '.');

// A candidate and a match past the first blocks of 32 bytes.
const std::string kLongText = std::string(70, 'x') + kDots + "B\x82\x41" + kDots + "b\x82\x61" "AB";

const VerifiedCase kCases[] = {
    {"a match at the start", 1, kDots + "x\x82\x61zz", kDots + "X\x82\x61", 1},
    {"a candidate rejected, then a match", 1, kDots + "X\x82" "A" + kDots + "x\x82\x61", kDots + "x\x82\x61", 303},
    {"every candidate rejected", 1, kDots + "X\x82" "A" + kDots + "X\x82" "A", kDots + "x\x82\x61", 0},
    {"a match past Start", 3, "x\x82\x61" + kDots + "x\x82\x61", kDots + "x\x82\x61", 3},
    {"a match before Start only", 4, kDots + "x\x82\x61" + kDots + "x\x82\x41", kDots + "x\x82\x61", 0},
    {"a long text walked in blocks", 2, kLongText, kDots + "b\x82\x61", 373},
    {"find longer than the rest of the text", 1, kDots + "x\x82", kDots + "x\x82\x61", 0},
};

class WorkBufferFaultTest : public InProcessTextsearchTest {
 protected:
  // One search: its result, checked for the host's record and the buffers.
  int32_t Search(const VerifiedCase& c, const std::string& context) {
    standin::GuardedString source(c.source), find(c.find);
    standin::ClearHostRecord();
    const int32_t result = xsr_StartInStr(c.start, source, find);
    const uint32_t s = standin::Word(source.get()), f = standin::Word(find.get());
    const std::vector<HostEvent> locks = {Call("REALLockString", s), Call("REALLockString", f),
                                          Call("REALUnlockString", s), Call("REALUnlockString", f)};
    std::vector<HostEvent> calls;
    for (const HostEvent& event : standin::HostRecord())
      if (event.kind == HostEvent::kCall) calls.push_back(event);
    EXPECT_EQ(calls, locks) << context;
    EXPECT_EQ(standin::HeldLocks(), 0) << context;
    EXPECT_TRUE(standin::LocksPairedInOrder()) << context;
    EXPECT_EQ(work_buffers::Outstanding(), 0) << context;
    EXPECT_EQ(work_buffers::Releases(), work_buffers::Allocations()) << context;
    EXPECT_EQ(g_matchMode, 0) << context;
    return result;
  }
};

TEST_F(WorkBufferFaultTest, EitherAllocationFailingGivesZeroAndTheNextSearchIsUnharmed) {
  for (const VerifiedCase& c : kCases) {
    ASSERT_EQ(ChooseSearchMode(0, reinterpret_cast<const uint8_t*>(c.find.data()), uint32_t(c.find.size())),
              SearchMode::kFoldedVerified)
        << c.name;
    for (int failing : {1, 2}) {
      const std::string context = std::string(c.name) + ", allocation " + std::to_string(failing) + " failing";
      work_buffers::ResetCounts();
      work_buffers::FailAllocation(failing);
      EXPECT_EQ(Search(c, context), 0) << context;
      EXPECT_EQ(work_buffers::Allocations(), failing - 1) << context;

      work_buffers::ResetCounts();
      EXPECT_EQ(Search(c, context + ", then again"), c.expected) << context;
      EXPECT_EQ(work_buffers::Allocations(), 2) << context;
    }
  }
}

TEST_F(WorkBufferFaultTest, AFailureInWaitingIsLeftForTheNextSearchThatAllocates) {
  work_buffers::FailAllocation(1);
  // None of these gets as far as the buffers: other modes, a pattern short
  // enough for the stack, and the ways out before the search begins.
  const VerifiedCase noAllocation[] = {
      {"an exact search", 1, "ab\x82\x61", "\x82\x61", 3},
      {"a folded search", 1, "xxABC", "abc", 3},
      {"a verified search of 256 bytes", 1, "." + kDots.substr(0, 253) + "x\x82\x61",
       kDots.substr(0, 253) + "X\x82\x61", 2},
      {"Start past the end", 9, "x\x82\x61", kDots + "x\x82\x61", 0},
  };
  for (const VerifiedCase& c : noAllocation) EXPECT_EQ(Search(c, c.name), c.expected) << c.name;
  EXPECT_EQ(work_buffers::Allocations(), 0);
  EXPECT_EQ(Search(kCases[0], "the verified search"), 0);
  EXPECT_EQ(Search(kCases[0], "the verified search again"), 1);
}

}  // namespace
