// textsearch's code linked into a test or fuzz target, with the work-buffer
// allocator that counts and can be made to fail.
#pragma once

#include <memory>
#include <string>

#include "standin/standin_host.h"
#include "testing/injectable_work_buffers.h"

namespace test_support {

// Resets the host, the match mode and the allocator's counts, and starts the
// linked code through REALPluginMain: a fresh start but for the bound
// service slots, which the linked code keeps for the life of the process.
std::unique_ptr<standin::Plugin> StartLinkedTextsearch();

// Empty when no lock is left held and every work buffer was released
// exactly once; else what is left.
std::string NothingLeftHeld();

}  // namespace test_support
