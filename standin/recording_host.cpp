/*
 * Plays the host for a plugin: hands out service functions by name, and notes what the plugin
 * requests and calls. RunPluginEntry passes Resolve to the plugin's entry function, and what the
 * entry registers goes into the Plugin that the state's loading pointer names meanwhile. Find and
 * CallMethod then look up and run the registered functions. All of it shares one HostState without
 * any locking, so a single thread at a time may use it.
 */
#include "standin/standin_host.h"

#include <stdlib.h>
#include <string.h>

#include <deque>

namespace standin {

namespace {

struct HostState {
  // For each service, how many coming requests are answered null: 0 means the service is present,
  // and UINT32_MAX that it stays absent until changed.
  uint32_t absentRequests[kServiceCount] = {};
  std::vector<HostEvent> record;
  bool keepRecord = true;
  FILE* trace = nullptr;
  // The addresses of locked strings, oldest first; a string locked twice is in here twice.
  std::deque<uint32_t> heldLocks;
  bool locksInOrder = true;
  // Plugins hold plain pointers to these items. Each item is allocated on its own, so its address
  // stays the same when the vector grows.
  std::vector<std::unique_ptr<FolderItem>> folderItems;
  Plugin* loading = nullptr;  // the plugin whose REALPluginMain is running
};
// The state is built at its first use, so it is ready even for code that runs while other static
// objects are being set up.
HostState& State() {
  static HostState state;
  return state;
}

// Records an event where a record is kept, and traces it where a trace is
// asked for; the event and the trace's text are made only then, so that a
// search through the stand-in host costs little more than through a real
// one (an event's name may take the heap, which under Wine costs more than
// a short search).
template <typename Event, typename Detail>
void Note(Event event, Detail detail) {
  HostState& state = State();
  if (state.trace) fprintf(state.trace, "host: %s\n", detail().c_str());
  if (state.keepRecord) state.record.push_back(event());
}

std::string Hex(uint32_t word) {
  char text[16];
  snprintf(text, sizeof text, "0x%08x", unsigned(word));
  return text;
}

template <typename Shown>
void NoteCall(Service service, uint32_t argument, Shown shownArgument) {
  // Capturing by reference is sound because Note runs both functions before it returns and keeps
  // neither.
  Note([&] { return Call(ServiceName(service), argument); },
       [&] { return std::string("call ") + ServiceName(service) + "(" + shownArgument() + ")"; });
}

void HOST_CALL HostRegisterPluginVersion(int32_t version) {
  NoteCall(Service::RegisterPluginVersion, uint32_t(version), [&] { return std::to_string(version); });
  // Outside an entry's run there is no plugin to credit, and the call is only noted.
  if (Plugin* plugin = State().loading) {
    plugin->declaredVersion = true;
    plugin->version = version;
  }
}

void HOST_CALL HostPluginRegisterMethod(const MethodDefinition* method) {
  NoteCall(Service::PluginRegisterMethod, Word(method), [&] { return Hex(Word(method)); });
  Plugin* plugin = State().loading;
  if (!plugin) return;
  // These pointers are checked first because the messages and the parser below read the
  // declaration's text. A refused record becomes a problem of the plugin and does not stop its
  // other registrations.
  if (!method || !method->function || !method->declaration) {
    plugin->problems.push_back("a method record without a function or a declaration");
    return;
  }
  if (method->reserved != 0) {
    plugin->problems.push_back("declaration \"" + std::string(method->declaration) + "\": second word " +
                               Hex(method->reserved) + ", not zero");
    return;
  }
  // The record is kept by pointer, and CallMethod reads its function at each call, so the plugin's
  // own record must stay in place as long as the method is used.
  RegisteredMethod registered{method, {}};
  std::string error;
  if (!ParseDeclaration(method->declaration, &registered.signature, &error)) {
    plugin->problems.push_back("declaration \"" + std::string(method->declaration) + "\": " + error);
    return;
  }
  plugin->methods.push_back(std::move(registered));
}

HostObject HOST_CALL HostFolderItemFromPath(const char* path) {
  NoteCall(Service::FolderItemFromPath, Word(path),
           [&] { return path ? "\"" + std::string(path) + "\"" : std::string("null"); });
  if (!path) return nullptr;
  State().folderItems.push_back(std::unique_ptr<FolderItem>(new FolderItem{path}));
  return State().folderItems.back().get();
}

void HOST_CALL HostREALLockString(const HostString* string) {
  NoteCall(Service::REALLockString, Word(string), [&] { return Hex(Word(string)); });
  State().heldLocks.push_back(Word(string));
}

void HOST_CALL HostREALUnlockString(const HostString* string) {
  NoteCall(Service::REALUnlockString, Word(string), [&] { return Hex(Word(string)); });
  HostState& state = State();
  // Locks must be released in the order they were taken, oldest first. After locking A then B,
  // unlocking B clears locksInOrder and releases nothing; unlocking A then works, and B still
  // counts as held. The flag stays false until ResetHost.
  if (state.heldLocks.empty() || state.heldLocks.front() != Word(string)) {
    state.locksInOrder = false;
    return;
  }
  state.heldLocks.pop_front();
}

// Each service's function is Host followed by its name.
void* ServiceFunction(Service service) {
  switch (service) {
#define STANDIN_SERVICE_CASE(name) \
  case Service::name: return reinterpret_cast<void*>(Host##name);
    STANDIN_HOST_SERVICES(STANDIN_SERVICE_CASE)
#undef STANDIN_SERVICE_CASE
  }
  return nullptr;
}

void* HOST_CALL Resolve(const char* name) {
  void* answer = nullptr;
  // A null name skips the loop, and an unknown one runs through it without a match; both are
  // answered null.
  for (int i = 0; i < kServiceCount && name; ++i) {
    if (strcmp(name, ServiceName(Service(i))) != 0) continue;
    // A finite count goes down with each refused request: after MakeServiceAbsent(service, 2) two
    // requests get null and the third gets the function. UINT32_MAX is never lowered, so it does
    // not run out.
    uint32_t& absent = State().absentRequests[i];
    if (absent == 0) answer = ServiceFunction(Service(i));
    else if (absent != UINT32_MAX) --absent;
    break;
  }
  // Noted only now, since the event includes the answer. A null name is recorded as an empty one,
  // while the trace tells the two apart.
  Note([&] { return Request(name ? name : "", answer != nullptr); }, [&] {
    return "request " + (name ? "\"" + std::string(name) + "\"" : std::string("null")) +
           (answer ? " -> given" : " -> null");
  });
  return answer;
}

}  // namespace

const char* ServiceName(Service service) {
#define STANDIN_SERVICE_NAME(name) #name,
  // The names are indexed by the service's numeric value, so their order must match the
  // enumeration's. The assertion below checks only how many there are.
  static const char* const kNames[] = {STANDIN_HOST_SERVICES(STANDIN_SERVICE_NAME)};
#undef STANDIN_SERVICE_NAME
  static_assert(sizeof kNames / sizeof kNames[0] == kServiceCount, "one name per service");
  return kNames[int(service)];
}

bool HostEvent::operator==(const HostEvent& other) const {
  // Only the field that the kind uses is compared: the answer for a request, the argument for a
  // call.
  return kind == other.kind && name == other.name &&
         (kind == kRequest ? answered == other.answered : argument == other.argument);
}
HostEvent Request(std::string name, bool answered) { return HostEvent{HostEvent::kRequest, std::move(name), 0, answered}; }
HostEvent Call(std::string name, uint32_t argument) { return HostEvent{HostEvent::kCall, std::move(name), argument, false}; }
std::string Describe(const HostEvent& event) {
  if (event.kind == HostEvent::kRequest) return "request " + event.name + (event.answered ? " -> given" : " -> null");
  return "call " + event.name + "(" + Hex(event.argument) + ")";
}

// Brings the host back to its starting state between runs, except that the trace stream and the
// loading pointer stay as they are. Clearing the folder items destroys them, so pointers to them
// from before are no longer valid.
void ResetHost() {
  HostState& state = State();
  for (uint32_t& absent : state.absentRequests) absent = 0;
  state.record.clear();
  state.keepRecord = true;
  state.heldLocks.clear();
  state.locksInOrder = true;
  state.folderItems.clear();
}

void MakeServiceAbsent(Service service, uint32_t requests) { State().absentRequests[int(service)] = requests; }
EntryResolver HostResolver() { return Resolve; }
const std::vector<HostEvent>& HostRecord() { return State().record; }
void ClearHostRecord() { State().record.clear(); }
void KeepHostRecord(bool keep) { State().keepRecord = keep; }
void TraceHostTo(FILE* stream) { State().trace = stream; }
int HeldLocks() { return int(State().heldLocks.size()); }
bool LocksPairedInOrder() { return State().locksInOrder; }

// Compares addresses without reading through the given pointer, so null or an object of another
// kind just gives null.
const FolderItem* AsFolderItem(HostObject object) {
  for (const auto& item : State().folderItems)
    if (item.get() == object) return item.get();
  return nullptr;
}

// ASCII case is ignored, and of two methods with the same name the one registered first is found.
// The result points into methods and is valid only until that vector changes.
const RegisteredMethod* Plugin::Find(std::string_view name) const {
  for (const RegisteredMethod& method : methods)
    if (SameWord(method.signature.name, name)) return &method;
  return nullptr;
}

// The loading pointer is set just for the length of the entry call: a registration made later is
// noted but reaches no plugin. Calls must not nest, as the inner one would leave the pointer null
// for the rest of the outer one.
void RunPluginEntry(PluginEntry entry, Plugin* plugin) {
  State().loading = plugin;
  entry(HostResolver());
  State().loading = nullptr;
}

// For an entry function that is already part of the running program: no library is opened.
std::unique_ptr<Plugin> StartPlugin(PluginEntry entry) {
  std::unique_ptr<Plugin> plugin(new Plugin);
  RunPluginEntry(entry, plugin.get());
  return plugin;
}

// Each argument travels as one 32-bit word, and the cast picks a function type with exactly as
// many parameters as there are words. The count must therefore equal what the plugin's function
// takes; nothing here compares it with the signature. The returned word means something only when
// the declaration has a result.
uint32_t CallMethod(const RegisteredMethod& method, const std::vector<uint32_t>& a) {
  HostMethod function = method.record->function;
  switch (a.size()) {
    case 0: return reinterpret_cast<uint32_t(HOST_CALL*)()>(function)();
    case 1: return reinterpret_cast<uint32_t(HOST_CALL*)(uint32_t)>(function)(a[0]);
    case 2: return reinterpret_cast<uint32_t(HOST_CALL*)(uint32_t, uint32_t)>(function)(a[0], a[1]);
    case 3: return reinterpret_cast<uint32_t(HOST_CALL*)(uint32_t, uint32_t, uint32_t)>(function)(a[0], a[1], a[2]);
    case 4:
      return reinterpret_cast<uint32_t(HOST_CALL*)(uint32_t, uint32_t, uint32_t, uint32_t)>(function)(a[0], a[1], a[2],
                                                                                                       a[3]);
  }
  fprintf(stderr, "stand-in host: methods of more than 4 parameters are not supported\n");
  abort();
}

}  // namespace standin
