// Everything of the stand-in host that differs between Linux and Windows:
// loading a plugin's library, and memory with inaccessible pages around it.
// File names are UTF-8; on Windows they reach the wide-character calls, so
// that any folder's name serves, whatever the ANSI code page.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "standin/standin_host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace standin {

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
  // mmap reports failure as MAP_FAILED, not null; turning it into null lets the constructor test
  // both systems alike.
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
#endif
}

void ProtectPage(void* page, size_t size) {
#if defined(_WIN32)
  DWORD old;
  VirtualProtect(page, size, PAGE_NOACCESS, &old);
#else
  mprotect(page, size, PROT_NONE);
#endif
}

void UnmapPages(void* pages, size_t size) {
#if defined(_WIN32)
  (void)size;
  // MEM_RELEASE demands a size of 0 and the address that VirtualAlloc returned; it frees the whole
  // reservation.
  VirtualFree(pages, 0, MEM_RELEASE);
#else
  munmap(pages, size);
#endif
}
}  // namespace

// Puts the content's last byte right before an inaccessible page, so that a plugin reading even
// one byte past the end faults at once instead of passing unnoticed. No terminating zero is
// written.
GuardedString::GuardedString(std::string_view content) {
  const size_t page = PageSize();
  // Rounds size + 1 up to whole pages. With 4096-byte pages, 4095 bytes of content fit one page
  // and 4096 need two; empty content still gets one page for its junk byte.
  const size_t contentPages = (content.size() + 1 + page - 1) / page;  // + the junk first byte
  mappingSize_ = (3 + contentPages) * page;
  uint8_t* base = static_cast<uint8_t*>(MapPages(mappingSize_));
  if (!base) {
    fprintf(stderr, "stand-in host: cannot map %zu bytes for a string\n", mappingSize_);
    abort();
  }
  mapping_ = base;
  ProtectPage(base + page, page);
  ProtectPage(base + (2 + contentPages) * page, page);

  // The record ends where the first guard page begins, so reading past its last field faults too.
  record_ = reinterpret_cast<HostString*>(base + page - sizeof(HostString));
  uint8_t* contentEnd = base + (2 + contentPages) * page;
  // The content starts at buffer + 1, after the junk byte. For "abc" and 4096-byte pages, buffer
  // is at offset 4092 of the content page and the text fills 4093 to 4095.
  uint8_t* buffer = contentEnd - content.size() - 1;
  buffer[0] = kJunkByte;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!content.empty()) memcpy(buffer + 1, content.data(), content.size());
  record_->hostOwned0 = kJunkWord;
  record_->buffer = buffer;
  record_->hostOwned8 = kJunkWord;
  record_->length = uint32_t(content.size());
}

GuardedString::~GuardedString() { UnmapPages(mapping_, mappingSize_); }

// Loading.
namespace {
std::string BaseName(const std::string& file) {
  size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(std::filesystem::u8path(from), std::ios::binary);
  std::ofstream out(std::filesystem::u8path(to), std::ios::binary);
  out << in.rdbuf();
  // Reading through rdbuf leaves the state of in untouched, so it stays good after a full copy. A
  // source that did not open, or an empty one, inserts nothing; that sets failbit on out and the
  // copy counts as failed.
  return in.good() && out.good();
}

// The process id keeps concurrent runs apart and the counter keeps reloads within one run apart,
// as in standin-1234-2-textsearch.so. The base name comes last so that the extension survives.
std::string PrivateCopyName(const std::string& file) {
  static unsigned counter = 0;
#if defined(_WIN32)
  wchar_t directory[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  // GetTempPathW gives 0 on failure and the needed size when the buffer is too small; both fall
  // back to the current folder. Its path already ends in a backslash, so none is added.
  std::string folder = length && length <= MAX_PATH ? std::filesystem::path(directory).u8string() : std::string(".\\");
  unsigned process = unsigned(GetCurrentProcessId());
#else
  const char* tmp = getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/";
  unsigned process = unsigned(getpid());
#endif
  return folder + "standin-" + std::to_string(process) + "-" + std::to_string(++counter) + "-" + BaseName(file);
}

void* OpenLibrary(const std::string& file, std::string* error) {
#if defined(_WIN32)
  HMODULE library = LoadLibraryW(std::filesystem::u8path(file).c_str());
  if (!library) *error = "cannot load " + file + " (error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<void*>(library);
#else
  // dlopen looks for a name without a slash in the system's library folders; "./" makes it the
  // file in the current folder.
  std::string path = file.find('/') == std::string::npos ? "./" + file : file;
  // RTLD_NOW makes an unresolved function fail here, with a message, rather than in the middle of
  // a later call.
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
  // The library must be closed before its file is removed: Windows does not delete a DLL that is
  // still loaded.
  if (library) CloseLibrary(library);
  std::error_code ignored;
  if (deleteFile) std::filesystem::remove(std::filesystem::u8path(file), ignored);
}

// The system's loader hands back the image already in memory when the same file is opened twice,
// static variables included. A copy under a new name is loaded as a separate library, and so
// starts with fresh state.
std::unique_ptr<Plugin> LoadPlugin(const std::string& file, bool freshCopy, std::string* error) {
  std::unique_ptr<Plugin> plugin(new Plugin);
  plugin->file = file;
  if (freshCopy) {
    plugin->file = PrivateCopyName(file);
    // Set before the copying, so that the destructor also removes a partial copy when CopyFile
    // fails. Each early return below relies on the same destructor to clean up.
    plugin->deleteFile = true;
    if (!CopyFile(file, plugin->file)) {
      *error = "cannot copy " + file + " to " + plugin->file;
      return nullptr;
    }
  }
  plugin->library = OpenLibrary(plugin->file, error);
  if (!plugin->library) return nullptr;
  auto entry = reinterpret_cast<PluginEntry>(FindExport(plugin->library, "REALPluginMain"));
  if (!entry) {
    *error = file + " has no REALPluginMain";
    return nullptr;
  }
  RunPluginEntry(entry, plugin.get());
  return plugin;
}

}  // namespace standin
