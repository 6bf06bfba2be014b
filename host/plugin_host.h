// What the host sees of a plugin, and what a plugin sees of the host.
//
// Everything here is 32-bit: the host passes and expects 32-bit words, and the
// records below are shared with it byte for byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

static_assert(sizeof(void*) == 4, "plugins are built for 32-bit x86 only");

// Every call across the host boundary uses the C calling convention: arguments
// on the stack, removed by the caller, result in the return register.
#define HOST_CALL __attribute__((cdecl))

#if defined(_WIN32)
#define PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Turns a service name (NUL-terminated ASCII) into the host's function, or null.
typedef void* (HOST_CALL* EntryResolver)(const char* serviceName);

// A method function as the host stores it; the real signature follows from
// the declaration text.
typedef void (HOST_CALL* HostMethod)();

struct MethodDefinition {
  HostMethod function;
  uint32_t reserved;  // always zero
  const char* declaration;
};
static_assert(sizeof(MethodDefinition) == 12, "the host reads three 32-bit words");
static_assert(offsetof(MethodDefinition, declaration) == 8, "declaration at offset 8");

// The host's string record. Only the buffer address and the length are ours to
// read; content starts one byte after the buffer address and is never
// terminated.
struct HostString {
  uint32_t hostOwned0;
  const uint8_t* buffer;
  uint32_t hostOwned8;
  uint32_t length;
};
static_assert(offsetof(HostString, buffer) == 4, "buffer address at offset 4");
static_assert(offsetof(HostString, length) == 12, "length at offset 12");

// A host object reference (a FolderItem, say); null is the host's nil.
typedef void* HostObject;

// The only export. Stores the resolver, declares the interface version and
// registers the deliverable's methods.
PLUGIN_EXPORT void HOST_CALL REALPluginMain(EntryResolver resolver);

// Each deliverable supplies its own: hands its method table to the host in order.
void RegisterPluginMethods();

// Forwarders of the lazily bound host services. When the host lacks a
// service they make no call; MakeFolderItemFromPath then gives null.
void RegisterMethodDefinition(const MethodDefinition* method);
HostObject MakeFolderItemFromPath(const char* path);
void LockHostString(const HostString* string);
void UnlockHostString(const HostString* string);

// Plain reads of a string record; a null reference reads as the empty string.
// Inline, because a search of a short Source takes a few dozen nanoseconds
// and a call into position-independent code costs a few of them.
inline const uint8_t* HostStringData(const HostString* string) {
  static const uint8_t kEmptyString[1] = {0};  // the content of a null reference; never written
  return string ? string->buffer + 1 : kEmptyString;
}
inline uint32_t HostStringLength(const HostString* string) { return string ? string->length : 0; }

// Registers a table of method records in table order.
template <size_t N>
void RegisterMethodTable(const MethodDefinition (&table)[N]) {
  for (const MethodDefinition& method : table) RegisterMethodDefinition(&method);
}
