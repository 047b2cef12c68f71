// The Windows file system as it works where a folder can't be listed through its handle (some
// network redirectors): every listing by a search on the folder's path. For tests of that path.
#pragma once

#include <memory>

#include "platform/fs.h"

namespace qm {

std::unique_ptr<FileSystem> SearchListingFileSystem();

}  // namespace qm
