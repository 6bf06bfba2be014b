// A stand-in for the host application: it loads a plugin, hands it a
// resolver for the five host services, records everything the plugin asks of
// it, and calls the plugin's methods as the host would.
//
// The resolver is a plain function with no context, so the host's state is
// process-wide, as a real host's is. One plugin is loaded at a time.
//
// recording_host.cpp holds the host itself (resolver, services, record,
// starting a plugin and calling it); platform.cpp everything that differs
// between Linux and Windows (loading a library, guard-paged memory);
// host_syntax.h the reading of declarations.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin_host.h"
#include "standin/host_syntax.h"

namespace standin {

// The host's services, each named as the plugins ask for it.
#define STANDIN_HOST_SERVICES(X) \
  X(RegisterPluginVersion)       \
  X(PluginRegisterMethod)        \
  X(FolderItemFromPath)          \
  X(REALLockString)              \
  X(REALUnlockString)
#define STANDIN_SERVICE_ENUMERATOR(name) name,
enum class Service { STANDIN_HOST_SERVICES(STANDIN_SERVICE_ENUMERATOR) };
#undef STANDIN_SERVICE_ENUMERATOR
constexpr int kServiceCount = 5;
const char* ServiceName(Service service);

// One line of the host's record: a resolver request (answered or not) or a
// service call with its 32-bit argument.
struct HostEvent {
  enum Kind { kRequest, kCall } kind;
  std::string name;
  uint32_t argument;  // calls only
  bool answered;      // requests only
  bool operator==(const HostEvent& other) const;
};
HostEvent Request(std::string name, bool answered);
HostEvent Call(std::string name, uint32_t argument);
std::string Describe(const HostEvent& event);

// Puts every service back, clears the record and forgets registrations.
void ResetHost();
// The resolver answers null for the service's first `requests` requests
// (for ever with the default).
void MakeServiceAbsent(Service service, uint32_t requests = UINT32_MAX);
EntryResolver HostResolver();
const std::vector<HostEvent>& HostRecord();
void ClearHostRecord();
// Whether events are kept in the record (they are after ResetHost). A long
// run that reads no record keeps none, so that its memory stays flat.
void KeepHostRecord(bool keep);
// Every event is also printed here as it happens (null: silent).
void TraceHostTo(FILE* stream);

// Lock checks: locks minus unlocks now held, and whether every unlock so far
// released a string that was locked, in the order the locks were taken.
int HeldLocks();
bool LocksPairedInOrder();

// A host string whose content ends just before an inaccessible page, so that a
// read past its length faults. The words the plugins must not read and the
// buffer's first byte hold junk.
class GuardedString {
 public:
  explicit GuardedString(std::string_view content);
  ~GuardedString();
  GuardedString(const GuardedString&) = delete;
  GuardedString& operator=(const GuardedString&) = delete;
  const HostString* get() const { return record_; }
  operator const HostString*() const { return record_; }
  uint8_t* content() const { return const_cast<uint8_t*>(record_->buffer) + 1; }

 private:
  void* mapping_;
  size_t mappingSize_;
  HostString* record_;
};
constexpr uint8_t kJunkByte = 0x81;  // a lead byte: a walk that starts on it goes wrong
constexpr uint32_t kJunkWord = 0xA5A5A5A5;

// What the host's "FolderItemFromPath" gives: a record holding the path.
// Objects live until ResetHost.
struct FolderItem {
  std::string path;
};
const FolderItem* AsFolderItem(HostObject object);

struct RegisteredMethod {
  const MethodDefinition* record;  // the address the plugin handed over
  MethodSignature signature;
};

struct Plugin {
  void* library = nullptr;    // null for code linked into the caller
  std::string file;           // what was loaded (a private copy for fresh state)
  bool deleteFile = false;
  bool declaredVersion = false;
  int32_t version = 0;
  std::vector<RegisteredMethod> methods;
  std::vector<std::string> problems;  // registrations the host could not read
  ~Plugin();
  // The method of that name, compared without ASCII case as the host does.
  const RegisteredMethod* Find(std::string_view name) const;
};

typedef void(HOST_CALL* PluginEntry)(EntryResolver);

// Loads the file (a UTF-8 path) and runs its REALPluginMain against the
// stand-in resolver.
// With freshCopy, a private copy of the file is loaded, so the plugin's static
// state starts empty however often the same file was loaded before.
std::unique_ptr<Plugin> LoadPlugin(const std::string& file, bool freshCopy, std::string* error);
// Runs an entry function linked into the caller (a plugin's code built into
// a test) against the stand-in resolver, keeping what it registers.
std::unique_ptr<Plugin> StartPlugin(PluginEntry entry);
// What both share: runs entry, and what it registers goes to *plugin.
void RunPluginEntry(PluginEntry entry, Plugin* plugin);

// Calls a method with one 32-bit word per parameter, as the host does.
uint32_t CallMethod(const RegisteredMethod& method, const std::vector<uint32_t>& arguments);
inline uint32_t Word(const void* pointer) { return uint32_t(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace standin
