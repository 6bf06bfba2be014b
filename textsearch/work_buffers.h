// Heap memory for the verified folded search of a long pattern, the one search
// that needs any. The plugin takes it from the C heap; tests link a version
// that can fail.
#pragma once

#include <stddef.h>

// Null when the memory cannot be had.
void* AllocateWorkBuffer(size_t size);
void ReleaseWorkBuffer(void* buffer);
