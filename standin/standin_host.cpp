/*
 * Plays the application that loads a plugin, so that plugin code can be run and observed without
 * one. LoadPlugin opens the library and runs its entry point with a resolver that hands out the
 * host's services by name; what the plugin registers during that run lands on the plugin marked as
 * loading. CallMethod then calls a registered method with raw 32-bit words. Requests and service
 * calls are recorded as events in one process-wide state, which also holds the string locks and
 * the folder items and is cleared by ResetHost. GuardedString supplies string arguments laid out
 * between inaccessible pages.
 */
#include "standin/standin_host.h"

#include <ctype.h>
#include <string.h>

#include <deque>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace standin {

namespace {

struct HostState {
  // For each service, how many more requests are answered with null; UINT32_MAX stands for no end.
  uint32_t absentRequests[kServiceCount] = {};
  std::vector<HostEvent> record;
  FILE* trace = nullptr;
  // Addresses of the locked strings, oldest first. A string locked twice is in here twice.
  std::deque<uint32_t> heldLocks;
  // Once false, it stays so until ResetHost.
  bool locksInOrder = true;
  std::vector<std::unique_ptr<FolderItem>> folderItems;
  // Null outside the entry point; a registration made then is still recorded but changes no
  // plugin.
  Plugin* loading = nullptr;  // the plugin whose REALPluginMain is running
};
HostState& State() {
  static HostState state;
  return state;
}

// Records an event; the text for --trace is made only when someone reads it,
// so that a search through the stand-in host costs little more than through
// a real one.
template <typename Detail>
void Note(HostEvent event, Detail detail) {
  HostState& state = State();
  if (state.trace) fprintf(state.trace, "host: %s\n", detail().c_str());
  state.record.push_back(std::move(event));
}

std::string Hex(uint32_t word) {
  char text[16];
  snprintf(text, sizeof text, "0x%08x", unsigned(word));
  return text;
}

template <typename Shown>
void NoteCall(Service service, uint32_t argument, Shown shownArgument) {
  // Capturing by reference holds here because Note calls the function before it returns, or not at
  // all.
  Note(Call(ServiceName(service), argument),
       [&] { return std::string("call ") + ServiceName(service) + "(" + shownArgument() + ")"; });
}

void HOST_CALL HostRegisterPluginVersion(int32_t version) {
  NoteCall(Service::RegisterPluginVersion, uint32_t(version), [&] { return std::to_string(version); });
  if (Plugin* plugin = State().loading) {
    // A flag of its own, so that a declared version of 0 differs from none declared. If a plugin
    // declares twice, the later version stands.
    plugin->declaredVersion = true;
    plugin->version = version;
  }
}

// A refused method is noted in the plugin's problems and left out of its methods, and loading goes
// on. The call itself is recorded either way.
void HOST_CALL HostPluginRegisterMethod(const MethodDefinition* method) {
  NoteCall(Service::PluginRegisterMethod, Word(method), [&] { return Hex(Word(method)); });
  Plugin* plugin = State().loading;
  if (!plugin) return;
  if (!method || !method->function || !method->declaration) {
    plugin->problems.push_back("a method record without a function or a declaration");
    return;
  }
  if (method->reserved != 0) {
    plugin->problems.push_back("declaration \"" + std::string(method->declaration) + "\": second word " +
                               Hex(method->reserved) + ", not zero");
    return;
  }
  // Keeps the pointer to the plugin's own record rather than a copy, so the entry can be used only
  // while the library stays loaded.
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
  // The host owns the item and the plugin gets its address, which holds until ResetHost.
  State().folderItems.push_back(std::unique_ptr<FolderItem>(new FolderItem{path}));
  return State().folderItems.back().get();
}

void HOST_CALL HostLockString(const HostString* string) {
  NoteCall(Service::REALLockString, Word(string), [&] { return Hex(Word(string)); });
  State().heldLocks.push_back(Word(string));
}

// Locks must be released in the order they were taken. After locking A and then B, releasing A
// first is in order; releasing B first clears the flag and leaves both held.
void HOST_CALL HostUnlockString(const HostString* string) {
  NoteCall(Service::REALUnlockString, Word(string), [&] { return Hex(Word(string)); });
  HostState& state = State();
  if (state.heldLocks.empty() || state.heldLocks.front() != Word(string)) {
    state.locksInOrder = false;
    return;
  }
  state.heldLocks.pop_front();
}

void* ServiceFunction(Service service) {
  switch (service) {
    case Service::RegisterPluginVersion: return reinterpret_cast<void*>(HostRegisterPluginVersion);
    case Service::PluginRegisterMethod: return reinterpret_cast<void*>(HostPluginRegisterMethod);
    case Service::FolderItemFromPath: return reinterpret_cast<void*>(HostFolderItemFromPath);
    case Service::REALLockString: return reinterpret_cast<void*>(HostLockString);
    case Service::REALUnlockString: return reinterpret_cast<void*>(HostUnlockString);
  }
  return nullptr;
}

void* HOST_CALL Resolve(const char* name) {
  void* answer = nullptr;
  // A null name skips the search and is answered with null, but the request is still recorded.
  for (int i = 0; i < kServiceCount && name; ++i) {
    if (strcmp(name, ServiceName(Service(i))) != 0) continue;
    // With a count of 2, two requests get null and the third gets the function. UINT32_MAX is
    // never counted down, so the service stays absent.
    uint32_t& absent = State().absentRequests[i];
    if (absent == 0) answer = ServiceFunction(Service(i));
    else if (absent != UINT32_MAX) --absent;
    break;
  }
  // In the record a null name looks like an empty one; only the trace text tells them apart.
  Note(Request(name ? name : "", answer != nullptr), [&] {
    return "request " + (name ? "\"" + std::string(name) + "\"" : std::string("null")) +
           (answer ? " -> given" : " -> null");
  });
  return answer;
}

}  // namespace

const char* ServiceName(Service service) {
  // Indexed by the enum's value, so the order must match that of Service. Resolve relies on it to
  // turn a matching name back into a service.
  static const char* const kNames[kServiceCount] = {"RegisterPluginVersion", "PluginRegisterMethod",
                                                    "FolderItemFromPath", "REALLockString", "REALUnlockString"};
  return kNames[int(service)];
}

// Compares only the field that the kind uses: whether a request was answered, or the argument of a
// call.
bool HostEvent::operator==(const HostEvent& other) const {
  return kind == other.kind && name == other.name &&
         (kind == kRequest ? answered == other.answered : argument == other.argument);
}
HostEvent Request(std::string name, bool answered) { return HostEvent{HostEvent::kRequest, std::move(name), 0, answered}; }
HostEvent Call(std::string name, uint32_t argument) { return HostEvent{HostEvent::kCall, std::move(name), argument, false}; }
std::string Describe(const HostEvent& event) {
  if (event.kind == HostEvent::kRequest) return "request " + event.name + (event.answered ? " -> given" : " -> null");
  // The argument is shown as its raw word, unlike in the trace: version 5 reads 0x00000005 here.
  return "call " + event.name + "(" + Hex(event.argument) + ")";
}

// Destroys the folder items, so handles given to a plugin earlier are stale afterwards. The trace
// stream is left in place.
void ResetHost() {
  HostState& state = State();
  for (uint32_t& absent : state.absentRequests) absent = 0;
  state.record.clear();
  state.heldLocks.clear();
  state.locksInOrder = true;
  state.folderItems.clear();
}

// Replaces the count instead of adding to it; 0 makes the service available again.
void MakeServiceAbsent(Service service, uint32_t requests) { State().absentRequests[int(service)] = requests; }
EntryResolver HostResolver() { return Resolve; }
const std::vector<HostEvent>& HostRecord() { return State().record; }
void ClearHostRecord() { State().record.clear(); }
void TraceHostTo(FILE* stream) { State().trace = stream; }
int HeldLocks() { return int(State().heldLocks.size()); }
bool LocksPairedInOrder() { return State().locksInOrder; }

const FolderItem* AsFolderItem(HostObject object) {
  // Looks the handle up by address without reading through it, so one the host did not give out
  // yields null.
  for (const auto& item : State().folderItems)
    if (item.get() == object) return item.get();
  return nullptr;
}

// Guarded strings. Layout of one mapping, in pages:
//   [record, at the page's end] [guard] [content, ending at the page's end] [guard]
namespace {
size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return size_t(sysconf(_SC_PAGESIZE));
#endif
}

void* MapPages(size_t size) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure with MAP_FAILED, which is not null; it is translated so that both
  // platforms signal failure alike.
  return pages == MAP_FAILED ? nullptr : pages;
#endif
}

void ProtectPage(void* page, size_t size) {
#if defined(_WIN32)
  DWORD old;
  VirtualProtect(page, size, PAGE_NOACCESS, &old);
#else
  // From here on, a read or write in the page faults at once.
  mprotect(page, size, PROT_NONE);
#endif
}

void UnmapPages(void* pages, size_t size) {
#if defined(_WIN32)
  (void)size;
  // MEM_RELEASE demands a size of zero and the address that the allocation returned.
  VirtualFree(pages, 0, MEM_RELEASE);
#else
  munmap(pages, size);
#endif
}
}  // namespace

GuardedString::GuardedString(std::string_view content) {
  const size_t page = PageSize();
  // Rounds up to whole pages. With pages of 4096 bytes, 4095 bytes of content and the junk byte
  // fill one page, and 4096 bytes take two. Empty content still gets a page for its junk byte.
  const size_t contentPages = (content.size() + 1 + page - 1) / page;  // + the junk first byte
  // The three further pages are the one with the record and the two guards.
  mappingSize_ = (3 + contentPages) * page;
  uint8_t* base = static_cast<uint8_t*>(MapPages(mappingSize_));
  if (!base) {
    fprintf(stderr, "stand-in host: cannot map %zu bytes for a string\n", mappingSize_);
    abort();
  }
  mapping_ = base;
  ProtectPage(base + page, page);
  ProtectPage(base + (2 + contentPages) * page, page);

  // The record ends where the first guard begins, so reading past its last field faults.
  record_ = reinterpret_cast<HostString*>(base + page - sizeof(HostString));
  uint8_t* contentEnd = base + (2 + contentPages) * page;
  // Content is placed to end right at the second guard. For 5 bytes the buffer starts 6 before the
  // guard, and reading a sixth byte of content faults. No NUL follows, so code that looks for one
  // runs into the guard.
  uint8_t* buffer = contentEnd - content.size() - 1;
  buffer[0] = kJunkByte;
  if (!content.empty()) memcpy(buffer + 1, content.data(), content.size());
  record_->hostOwned0 = kJunkWord;
  record_->buffer = buffer;
  record_->hostOwned8 = kJunkWord;
  // The length leaves out the junk byte, and the content starts at buffer + 1.
  record_->length = uint32_t(content.size());
}

// Record and content share one mapping, so pointers to either end here.
GuardedString::~GuardedString() { UnmapPages(mapping_, mappingSize_); }

// Declarations: Name[( [Param as Type {, Param as Type}] )][ as Type]
namespace {
// Walks a NUL-terminated text that it does not own. Both loops stop at the NUL, because it is
// neither a blank nor a word character.
struct DeclarationReader {
  const char* p;
  void SkipSpace() {
    while (*p == ' ' || *p == '\t') ++p;
  }
  // Returns an empty string when the next character cannot be part of a word; callers treat that
  // as a missing name.
  std::string Word() {
    SkipSpace();
    const char* begin = p;
    while (isalnum(uint8_t(*p)) || *p == '_') ++p;
    return std::string(begin, p);
  }
  // On a mismatch only blanks have been passed, so the caller can try another character at the
  // same place.
  bool Take(char c) {
    SkipSpace();
    if (*p != c) return false;
    ++p;
    return true;
  }
};

// Ignores letter case, so "AS" and "integer" are understood too.
bool SameWord(const std::string& a, const char* b) {
  if (a.size() != strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower(uint8_t(a[i])) != tolower(uint8_t(b[i]))) return false;
  return true;
}

ValueType TypeNamed(const std::string& name) {
  if (SameWord(name, "Integer")) return ValueType::kInteger;
  if (SameWord(name, "String")) return ValueType::kString;
  // Other names count as classes, a misspelt "Integr" included. That passes as a result type,
  // while ParseDeclaration refuses it for a parameter.
  return ValueType::kObject;
}

// "as Type" after a name; false when the text there says something else.
bool ReadType(DeclarationReader& reader, ValueType* type, std::string* typeName, std::string* error) {
  if (!SameWord(reader.Word(), "as")) {
    *error = "expected \"as\"";
    return false;
  }
  *typeName = reader.Word();
  if (typeName->empty()) {
    *error = "expected a type after \"as\"";
    return false;
  }
  *type = TypeNamed(*typeName);
  return true;
}
}  // namespace

// "Pick(title as String, flags as Integer) as FolderItem" gives the name Pick, a string and an
// integer parameter, and an object result of class FolderItem. On failure the signature may be
// partly filled, so it is meaningful only when true is returned.
bool ParseDeclaration(const char* declaration, MethodSignature* signature, std::string* error) {
  DeclarationReader reader{declaration};
  *signature = MethodSignature();
  signature->name = reader.Word();
  if (signature->name.empty()) {
    *error = "expected a method name";
    return false;
  }
  // "Pick()" takes both parentheses and skips the loop, and "Pick" fails at the first. "Pick("
  // enters the loop and fails for want of a parameter name.
  if (reader.Take('(') && !reader.Take(')')) {
    do {
      if (reader.Word().empty()) {
        *error = "expected a parameter name";
        return false;
      }
      ValueType type;
      std::string typeName;
      if (!ReadType(reader, &type, &typeName, error)) return false;
      if (type == ValueType::kObject) {
        *error = "parameters of type " + typeName + " are not supported";
        return false;
      }
      signature->parameters.push_back(type);
    } while (reader.Take(','));
    if (!reader.Take(')')) {
      *error = "expected \",\" or \")\"";
      return false;
    }
  }
  reader.SkipSpace();
  // The result type is optional; without one the signature keeps the default set at the start.
  if (*reader.p && !ReadType(reader, &signature->result, &signature->resultClass, error)) return false;
  reader.SkipSpace();
  if (*reader.p) {
    *error = "unexpected text at the end";
    return false;
  }
  return true;
}

// Loading.
namespace {
std::string BaseName(const std::string& file) {
  size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  // An empty source counts as a failed copy, because inserting no characters sets the failure bit
  // of the output stream.
  out << in.rdbuf();
  return in.good() && out.good();
}

std::string PrivateCopyName(const std::string& file) {
  static unsigned counter = 0;
#if defined(_WIN32)
  char directory[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof directory, directory);
  std::string folder = length ? std::string(directory, length) : std::string(".\\");
  unsigned process = unsigned(GetCurrentProcessId());
#else
  const char* tmp = getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/";
  unsigned process = unsigned(getpid());
#endif
  // The process number keeps concurrent processes apart and the counter separates copies within
  // one, as in /tmp/standin-4242-1-plugin.so. The original name comes last, so the extension
  // survives.
  return folder + "standin-" + std::to_string(process) + "-" + std::to_string(++counter) + "-" + BaseName(file);
}

void* OpenLibrary(const std::string& file, std::string* error) {
#if defined(_WIN32)
  HMODULE library = LoadLibraryA(file.c_str());
  if (!library) *error = "cannot load " + file + " (error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<void*>(library);
#else
  // dlopen looks for a name without a slash in the system's library folders; the prefix makes it
  // mean the current folder.
  std::string path = file.find('/') == std::string::npos ? "./" + file : file;
  // RTLD_NOW makes a missing function symbol fail the load here instead of a later call.
  // RTLD_LOCAL keeps the plugin's symbols out of the lookups of libraries loaded afterwards.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) *error = dlerror();
  return library;
#endif
}

void* FindExport(void* library, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
#else
  return dlsym(library, name);
#endif
}

void CloseLibrary(void* library) {
#if defined(_WIN32)
  FreeLibrary(reinterpret_cast<HMODULE>(library));
#else
  dlclose(library);
#endif
}
}  // namespace

Plugin::~Plugin() {
  // The library is closed before its file is removed, because Windows does not delete a library
  // that is still loaded. The method records live in the library and go with it.
  if (library) CloseLibrary(library);
  if (deleteFile) remove(file.c_str());
}

// Letter case matters here, unlike in type names. If a name was registered twice, the first entry
// is found.
const RegisteredMethod* Plugin::Find(std::string_view name) const {
  for (const RegisteredMethod& method : methods)
    if (method.signature.name == name) return &method;
  return nullptr;
}

std::unique_ptr<Plugin> LoadPlugin(const std::string& file, bool freshCopy, std::string* error) {
  std::unique_ptr<Plugin> plugin(new Plugin);
  plugin->file = file;
  // Loading a file that is already loaded returns the same library with its static data as it
  // stands. A copy under its own name is loaded as a separate library and starts afresh.
  if (freshCopy) {
    plugin->file = PrivateCopyName(file);
    // Set before copying, so that the destructor also removes an incomplete copy when the function
    // returns early.
    plugin->deleteFile = true;
    if (!CopyFile(file, plugin->file)) {
      *error = "cannot copy " + file + " to " + plugin->file;
      return nullptr;
    }
  }
  plugin->library = OpenLibrary(plugin->file, error);
  if (!plugin->library) return nullptr;
  auto entry = reinterpret_cast<void(HOST_CALL*)(EntryResolver)>(FindExport(plugin->library, "REALPluginMain"));
  if (!entry) {
    *error = file + " has no REALPluginMain";
    return nullptr;
  }
  // Set only around the entry point, since the registration services have no other way to know
  // which plugin is calling. Problems met there do not fail the load; the caller finds them in the
  // returned plugin.
  State().loading = plugin.get();
  entry(HostResolver());
  State().loading = nullptr;
  return plugin;
}

// The number of words selects the function type, and it is not compared with the signature. The
// caller has to pass as many words as the plugin's function takes; five or more end the process.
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
