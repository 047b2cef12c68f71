// The search below the target folder, by one worker or several at once. Workers search
// different sub-folders side by side, each through its own folder chain from the target folder
// down; a node's children are what its own folder's search delivered, in that order, so the
// tree is the same whichever worker searched what, and when.
#pragma once

#include <string>

#include "platform/fs.h"

namespace qm {

class TFileInfo;

// Fills `root` (the node of the folder `path`) with everything below it, files last written
// before `cutoff` marked old. Links, mount points and folders already on the way down are
// listed but not searched. Throws what a worker threw (memory exhausted, a tree too deep); the
// nodes found so far stay.
void ScanTree(TFileInfo& root, const std::string& path, uint32_t cutoff, FileSystem& fs,
              unsigned workers);

}  // namespace qm
