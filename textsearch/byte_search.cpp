// Byte-position search: exact bytes, no notion of characters.
#include "textsearch/search_methods.h"
#include "textsearch/search_plan.h"

int32_t HOST_CALL xsr_StartInStrB(int32_t start, const HostString* source, const HostString* find) {
  if (!source || !find) return 0;
  const uint32_t n = HostStringLength(source);
  const uint32_t m = HostStringLength(find);
  if (m == 0 || start < 1) return 0;  // an empty pattern is never found

  const uint32_t offset = uint32_t(start) - 1;  // Start may be INT_MAX: stay unsigned
  if (offset > n || m > n - offset) return 0;   // the pattern does not fit after Start
  const uint8_t* const text = HostStringData(source) + offset;
  const SearchResult found = m == 1 ? SearchOneByte(HostStringData(find), text, n - offset)
                                    : Search(PlanByteSearch(HostStringData(find), m, n - offset), text, n - offset);
  if (found.at == n - offset) return 0;
  return int32_t(offset + found.at) + 1;
}

int32_t HOST_CALL xsr_InStrB(const HostString* source, const HostString* find) {
  return xsr_StartInStrB(1, source, find);
}
