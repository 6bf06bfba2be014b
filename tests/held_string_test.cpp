// The fuzz targets' strings: what a method reads of them is the text and its
// record, and a read past the text's end stops the program in every build,
// with AddressSanitizer or without, as the campaign's fast workers rely on.
#include "testing/held_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::HeldString;

// Each length in turn through one string: growing past its pages and back.
const size_t kLengths[] = {0, 1, 15, 4095, 4096, 4097, 70000, 3, 0, 9000};

void Write(HeldString& held, size_t n, char seed) {
  char* at = held.Place(n);
  for (size_t i = 0; i < n; ++i) at[i] = char(seed + i * 7);
}

TEST(HeldString, TheRecordHoldsTheTextAtEveryLengthAsTheStringGrowsAndShrinks) {
  HeldString held;
  for (size_t n : kLengths) {
    Write(held, n, char(n));
    const HostString* record = reinterpret_cast<const HostString*>(uintptr_t(held.word()));
    ASSERT_EQ(record->length, n);
    ASSERT_EQ(reinterpret_cast<const char*>(record->buffer + 1), held.text().data());
    ASSERT_EQ(held.text().size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(held.text()[i], char(char(n) + i * 7)) << "length " << n << ", byte " << i;
  }
}

TEST(HeldStringDeathTest, AReadOfTheByteAfterTheTextStopsTheProgram) {
  for (size_t n : kLengths) {
    HeldString held;
    Write(held, n, 'a');
    const volatile char* past = held.text().data() + n;
    EXPECT_DEATH((void)*past, "") << "length " << n;
  }
}

}  // namespace
