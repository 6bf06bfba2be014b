// The work-buffer allocator that unit tests link in place of the plugin's:
// it counts, and it can be told to fail.
#pragma once

namespace work_buffers {
// The n-th allocation from now (1-based) fails; 0 fails none.
void FailAllocation(int n);
int Allocations();
int Releases();
int Outstanding();
void ResetCounts();
}  // namespace work_buffers
