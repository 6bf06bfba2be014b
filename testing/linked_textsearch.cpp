/*
 * Gives each test a fresh start of the linked plugin and, afterwards, one string that is empty
 * when nothing is still held.
 */
#include "testing/linked_textsearch.h"

#include "testing/host_checks.h"
#include "textsearch/char_search.h"

namespace test_support {

std::unique_ptr<standin::Plugin> StartLinkedTextsearch() {
  standin::ResetHost();
  g_matchMode = 0;
  work_buffers::ResetCounts();
  return standin::StartPlugin(REALPluginMain);
}

std::string NothingLeftHeld() {
  std::string locks = LocksLeftHeld();
  // Held locks are reported first; the buffer counts show only once no lock is left.
  if (!locks.empty()) return locks;
  if (work_buffers::Outstanding() != 0 || work_buffers::Allocations() != work_buffers::Releases())
    return std::to_string(work_buffers::Allocations()) + " work buffer(s) allocated, " +
           std::to_string(work_buffers::Releases()) + " released";
  return std::string();
}

}  // namespace test_support
