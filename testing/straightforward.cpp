#include "testing/straightforward.h"

#include <stdlib.h>
#include <string.h>

#include "testing/textsearch_model.h"
#include "textsearch/method_list.h"

namespace straightforward {
namespace {

using model::IsLead;
using model::IsLetter;
using model::IsTrail;
using model::PairAt;
using model::StepChar;
using model::Upper;

const uint8_t* Data(const HostString* s) { return s->buffer + 1; }
uint32_t Length(const HostString* s) { return s->length; }

uint8_t Lower(uint8_t b) { return b >= 'A' && b <= 'Z' ? uint8_t(b + 0x20) : b; }

// Horspool: skip by the entry of the byte under the pattern's end until it
// is the pattern's last byte, compare backwards, on a mismatch at r move to
// r + entry(t[r]) or one on. Folded: both cases share an entry, bytes are
// compared upper-cased. Gives n when there is no occurrence.
template <bool kFolded>
uint32_t Horspool(const uint8_t* t, uint32_t n, const uint8_t* p, uint32_t m) {
  int32_t skip[256];
  for (int32_t& entry : skip) entry = int32_t(m);
  for (uint32_t i = 0; i < m; ++i) {
    skip[kFolded ? Upper(p[i]) : p[i]] = int32_t(m - 1 - i);
    if (kFolded) skip[Lower(p[i])] = int32_t(m - 1 - i);
  }
  uint32_t q = m - 1;
  for (;;) {
    while (q < n && skip[t[q]] != 0) q += uint32_t(skip[t[q]]);
    if (q >= n) return n;
    uint32_t k = 1;
    while (k < m && (kFolded ? Upper(p[m - 1 - k]) == Upper(t[q - k]) : p[m - 1 - k] == t[q - k])) ++k;
    if (k == m) return q - (m - 1);
    const uint32_t r = q - k;
    const uint32_t candidate = r + uint32_t(skip[t[r]]);
    q = candidate > q + 1 ? candidate : q + 1;
  }
}

int32_t HOST_CALL xsr_StartInStrB(int32_t start, const HostString* source, const HostString* find) {
  if (!source || !find || Length(find) == 0 || start < 1) return 0;
  const uint8_t* t = Data(source);
  const uint32_t n = Length(source), m = Length(find), from = uint32_t(start) - 1;
  if (m == 1) {
    for (uint32_t i = from; i < n; ++i)
      if (t[i] == Data(find)[0]) return int32_t(i) + 1;
    return 0;
  }
  if (from > n || m > n - from) return 0;
  const uint32_t at = Horspool<false>(t + from, n - from, Data(find), m);
  return at == n - from ? 0 : int32_t(from + at) + 1;
}

int32_t HOST_CALL xsr_InStrB(const HostString* source, const HostString* find) {
  return xsr_StartInStrB(1, source, find);
}

// Character search.
int16_t g_matchMode = 0;

void HOST_CALL xsr_InStrCheckType(int32_t type) { g_matchMode = int16_t(type & 0xFFFF); }

enum class Matching { kExactAnywhere, kExactOnBoundary, kFoldedOnBoundary, kFoldedVerified };

// Exact unless the match mode is 0 and the pattern has a one-byte letter;
// folded matching re-compares each hit when a two-byte character of the
// pattern ends in a letter, which the folded scan alone would take up to case.
Matching ChooseMatching(const uint8_t* p, uint32_t m) {
  const Matching exact = IsTrail(p[0]) ? Matching::kExactOnBoundary : Matching::kExactAnywhere;
  if (g_matchMode != 0) return exact;
  bool leadOrLetter = false, letter = false, firstLetter = false, other = false, letterTrail = false;
  for (uint32_t i = 0; i < m; ++i) {
    if (IsLead(p[i])) {
      if (PairAt(p + i, p + m)) letterTrail |= IsLetter(p[++i]);
      other = leadOrLetter = true;
    } else if (IsLetter(p[i])) {
      letter = leadOrLetter = true;
      firstLetter |= i == 0;
    } else {
      other = true;
    }
  }
  const int score = int(leadOrLetter) + int(letter) + int(firstLetter);
  if (score == 0) return exact;
  if (score == 1) return Matching::kExactOnBoundary;
  return other && letterTrail ? Matching::kFoldedVerified : Matching::kFoldedOnBoundary;
}

// Upper-cases the letters that stand as one-byte characters.
void FoldOneByteLetters(uint8_t* b, uint32_t len) {
  for (uint32_t i = 0; i < len; ++i) {
    if (PairAt(b + i, b + len)) ++i;
    else b[i] = Upper(b[i]);
  }
}

bool SameAfterFolding(const uint8_t* at, const uint8_t* p, uint32_t m) {
  uint8_t* a = static_cast<uint8_t*>(malloc(m + 1));
  uint8_t* b = static_cast<uint8_t*>(malloc(m + 1));
  memcpy(a, at, m);
  memcpy(b, p, m);
  FoldOneByteLetters(a, m);
  FoldOneByteLetters(b, m);
  const bool same = memcmp(a, b, m) == 0;
  free(a);
  free(b);
  return same;
}

// The first accepted match at or after from, or end.
const uint8_t* SearchFrom(const uint8_t* from, const uint8_t* end, const uint8_t* p, uint32_t m) {
  const Matching matching = ChooseMatching(p, m);
  const bool folded = matching == Matching::kFoldedOnBoundary || matching == Matching::kFoldedVerified;
  const uint8_t* walker = from;
  for (const uint8_t* scan = from;;) {
    const uint32_t left = uint32_t(end - scan);
    const uint32_t at = folded ? Horspool<true>(scan, left, p, m) : Horspool<false>(scan, left, p, m);
    const uint8_t* hit = scan + at;
    if (hit == end || matching == Matching::kExactAnywhere) return hit;
    while (walker < hit) walker = StepChar(walker, end);
    if (walker != hit) {
      scan = walker;  // the hit began inside a character
    } else if (matching == Matching::kFoldedVerified && !(uint32_t(end - hit) >= m && SameAfterFolding(hit, p, m))) {
      scan = walker = StepChar(hit, end);
    } else {
      return hit;
    }
  }
}

// The host's string services, bound on first use like the plugin's.
typedef void(HOST_CALL* StringService)(const HostString*);
EntryResolver g_resolver = nullptr;
StringService g_lock = nullptr, g_unlock = nullptr;
void Use(StringService& service, const char* name, const HostString* s) {
  if (!service && g_resolver) service = reinterpret_cast<StringService>(g_resolver(name));
  if (service) service(s);
}
void Lock(const HostString* s) { Use(g_lock, "REALLockString", s); }
void Unlock(const HostString* s) { Use(g_unlock, "REALUnlockString", s); }

int32_t HOST_CALL xsr_StartInStr(int32_t start, const HostString* source, const HostString* find) {
  if (!source || !find) return 0;
  int32_t result = 0;
  if (start >= 1 && Length(source) != 0 && Length(find) != 0) {
    Lock(source);
    Lock(find);
    const uint8_t* t = Data(source);
    const uint8_t* end = t + Length(source);
    const uint8_t* from = t;
    for (int32_t k = 1; k < start && from < end; ++k) from = StepChar(from, end);
    const uint8_t* hit = from < end ? SearchFrom(from, end, Data(find), Length(find)) : end;
    if (hit != end) {
      for (const uint8_t* q = t; q < hit; q = StepChar(q, end)) ++result;
      ++result;
    }
    Unlock(source);
    Unlock(find);
  }
  if (g_matchMode == 1) g_matchMode = 0;
  return result;
}

int32_t HOST_CALL xsr_InStr(const HostString* source, const HostString* find) {
  return xsr_StartInStr(1, source, find);
}

const MethodDefinition kMethods[] = {TEXTSEARCH_METHODS(METHOD_RECORD)};

}  // namespace

void HOST_CALL PluginMain(EntryResolver resolver) {
  g_resolver = resolver;
  g_lock = g_unlock = nullptr;
  g_matchMode = 0;
  model::RegisterThrough(resolver, kMethods);
}

}  // namespace straightforward
