// The host service that turns a path into a FolderItem.
#include "entry_point.h"

namespace {
typedef HostObject (HOST_CALL* FolderItemFromPathFunction)(const char* path);

HostEntryPoint<FolderItemFromPathFunction> g_folderItemFromPath{"FolderItemFromPath", nullptr};
}  // namespace

HostObject MakeFolderItemFromPath(const char* path) {
  auto folderItemFromPath = BindHostEntryPoint(g_folderItemFromPath);
  return folderItemFromPath ? folderItemFromPath(path) : nullptr;
}
