// Byte-position search: exact bytes, no notion of characters.
#include "textsearch/byte_ops.h"
#include "textsearch/search_methods.h"
#include "textsearch/skip_table.h"

namespace {
// Ranges up to this long are searched without the skip table: building it
// and planning the scan cost more than a direct search of so few starts.
constexpr uint32_t kShortRange = 128;
}  // namespace

int32_t HOST_CALL xsr_StartInStrB(int32_t start, const HostString* source, const HostString* find) {
  if (!source || !find) return 0;
  const uint32_t n = HostStringLength(source);
  const uint32_t m = HostStringLength(find);
  if (m == 0 || start < 1) return 0;  // an empty pattern is never found

  const uint8_t* const text = HostStringData(source);
  const uint8_t* const pattern = HostStringData(find);
  const uint32_t offset = uint32_t(start) - 1;  // Start may be INT_MAX: stay unsigned
  if (offset > n || m > n - offset) return 0;   // the pattern does not fit after Start

  const uint8_t* hit;
  if (m == 1) {
    // A plain forward scan; the skip table is neither built nor read.
    hit = text + offset + FindByte(text + offset, n - offset, pattern[0]);
  } else if (n - offset <= kShortRange) {
    // Leaves the skip table out; the leftmost occurrence all the same.
    hit = text + offset + FindInShortRange(text + offset, n - offset, pattern, m);
  } else {
    BuildExactSkipTable(find);
    hit = ScanExact(text + offset, pattern, n - offset, m);
  }
  if (hit == text + n) return 0;
  return int32_t(hit - text) + 1;
}

int32_t HOST_CALL xsr_InStrB(const HostString* source, const HostString* find) {
  return xsr_StartInStrB(1, source, find);
}
