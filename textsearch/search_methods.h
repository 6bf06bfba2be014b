// The five methods of textsearch, as the host calls them. Positions are
// 1-based; 0 means not found or an unusable argument.
#pragma once

#include <stdint.h>

#include "host/plugin_host.h"

// Byte positions, exact byte comparison, no locking.
int32_t HOST_CALL xsr_InStrB(const HostString* source, const HostString* find);
int32_t HOST_CALL xsr_StartInStrB(int32_t start, const HostString* source, const HostString* find);

// Character positions over Shift_JIS text, matching chosen by the match mode.
void HOST_CALL xsr_InStrCheckType(int32_t type);
int32_t HOST_CALL xsr_InStr(const HostString* source, const HostString* find);
int32_t HOST_CALL xsr_StartInStr(int32_t start, const HostString* source, const HostString* find);
