/*
 * Forwards work buffers to malloc and free, keeping no state.
 */
#include "textsearch/work_buffers.h"

#include <stdlib.h>

// The bytes start uninitialized.
void* AllocateWorkBuffer(size_t size) { return malloc(size); }
// Null is a no-op.
void ReleaseWorkBuffer(void* buffer) { free(buffer); }
