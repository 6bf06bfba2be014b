/*
 * Wraps malloc and free with process-wide counters and a set of live pointers, whose size is what
 * Outstanding gives.
 */
#include "testing/injectable_work_buffers.h"

#include <stdlib.h>

#include <set>

#include "textsearch/work_buffers.h"

namespace {
int g_failAt = 0;
int g_allocations = 0;
int g_releases = 0;
std::set<void*>& Live() {
  static std::set<void*> live;
  return live;
}
}  // namespace

void* AllocateWorkBuffer(size_t size) {
  // After FailAllocation(2), the first call lowers 2 to 1 and succeeds; the second reaches 0 and
  // returns null, uncounted.
  if (g_failAt > 0 && --g_failAt == 0) return nullptr;
  ++g_allocations;
  void* buffer = malloc(size);
  Live().insert(buffer);
  return buffer;
}

void ReleaseWorkBuffer(void* buffer) {
  ++g_releases;
  if (Live().erase(buffer) != 1) abort();  // released twice, or never allocated here
  free(buffer);
}

namespace work_buffers {
void FailAllocation(int n) { g_failAt = n; }
int Allocations() { return g_allocations; }
int Releases() { return g_releases; }
int Outstanding() { return int(Live().size()); }
// Live buffers stay tracked, so Outstanding is unchanged.
void ResetCounts() {
  g_failAt = 0;
  g_allocations = g_releases = 0;
}
}  // namespace work_buffers
