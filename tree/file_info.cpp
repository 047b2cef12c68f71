// The folder tree: building it by a scan, and taking it down again. Iterative throughout: tree
// depth never becomes stack depth.
#include "tree/file_info.h"

#include <stdexcept>

#include "base/worker_pool.h"
#include "platform/walk_workers.h"
#include "tree/folder_scan.h"

namespace qm {

// The memory of a tree of millions is mostly its nodes.
static_assert(sizeof(void*) != 8 || sizeof(TFileInfo) <= 64, "a node outgrew 64 bytes");

TFileInfo::~TFileInfo() {
  DestroyChildren();
}

void TFileInfo::DestroyChildren() {
  if (!Children) return;
  std::vector<std::unique_ptr<std::vector<TFileInfo>>> pending;
  pending.push_back(std::move(Children));
  while (!pending.empty()) {
    std::unique_ptr<std::vector<TFileInfo>> list = std::move(pending.back());
    pending.pop_back();
    for (TFileInfo& node : *list) {
      if (node.Children) pending.push_back(std::move(node.Children));
    }
  }
}

bool TFileInfo::BuildTree(const std::string& path, uint32_t cutoff, FileSystem& fs, Clock& clock,
                          unsigned workers) {
  try {
    DestroyChildren();
    Name = path;
    FileDate = PackDosClamped(FromDateTime(clock.Now()));
    Depth = 0;
    ScanTree(*this, path, cutoff, fs, WorkersFor(fs, workers));
    return true;
  } catch (...) {
    return false;
  }
}

size_t TFileInfo::CountNodes() const {
  // Only nodes with children are visited: a node's children are counted by its list's size.
  size_t count = 1;
  std::vector<const TFileInfo*> pending{this};
  while (!pending.empty()) {
    const TFileInfo* node = pending.back();
    pending.pop_back();
    if (!node->Children) continue;
    count += node->Children->size();
    for (const TFileInfo& child : *node->Children) {
      if (child.Children) pending.push_back(&child);
    }
  }
  return count;
}

TFileInfo& TFileInfo::AddChild(std::string name, uint32_t fileDate, int32_t attr, uint32_t cutoff) {
  const bool folder = (attr & kAttrFolder) != 0;
  if (folder && Depth == kMostDepth) throw std::length_error("folder tree too deep");
  if (!Children) Children = std::make_unique<std::vector<TFileInfo>>();
  TFileInfo& node = Children->emplace_back();
  node.Name = std::move(name);
  node.FileDate = fileDate;
  node.Attr = static_cast<uint32_t>(attr & kAttrMask);
  node.Depth = folder ? Depth + 1 : Depth;
  node.Old = !folder && fileDate < cutoff ? 1 : 0;
  return node;
}

}  // namespace qm
