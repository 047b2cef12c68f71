// TFileInfo: one node of the folder tree held in memory, built by a scan of the target folder.
// Nodes hold only their own names; children live contiguously in their parent's list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/line_store.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace qm {

struct EFRec;
using TEntryList = std::vector<EFRec>;

class TFileInfo {
 public:
  // Ordered widest first, and nothing virtual, so that a node of a tree of millions takes 64
  // bytes beside its name.
  std::string Name;
  std::unique_ptr<std::vector<TFileInfo>> Children;
  // Identity as scanned, so that the passes can tell the entry is still the same one.
  uint64_t Dev = 0;
  uint64_t Ino = 0;
  uint32_t FileDate = 0;
  // One word for the rest. The attribute bits read (kAttrReparse the highest) lie below 2^11;
  // a file is old when it was last written before the cutoff it was scanned with.
  uint32_t Depth : 20 = 0;
  uint32_t Attr : 11 = 0;
  uint32_t Old : 1 = 0;

  static constexpr uint32_t kMostDepth = (1u << 20) - 1;
  static constexpr int32_t kAttrMask = (1 << 11) - 1;

  TFileInfo() = default;
  TFileInfo(TFileInfo&&) noexcept = default;
  TFileInfo& operator=(TFileInfo&&) noexcept = default;
  ~TFileInfo();

  // Replaces the tree below this (root) node by a scan of `path`; false when the scan failed
  // (memory exhausted), with the nodes found so far left in place. `workers` search folders
  // side by side (0: as many as the system suggests, see WorkersFor); the tree is the same
  // for any number.
  bool BuildTree(const std::string& path, uint32_t cutoff, FileSystem& fs, Clock& clock,
                 unsigned workers = 0);
  // A file last written before `cutoff` is marked old; a folder is never old and lies one level
  // deeper than its parent. Throws std::length_error below kMostDepth levels of folders.
  TFileInfo& AddChild(std::string name, uint32_t fileDate, int32_t attr, uint32_t cutoff = 0);
  int32_t ChildCount() const { return Children ? static_cast<int32_t>(Children->size()) : 0; }
  // This node and every node below it, so that lists made from the tree grow once.
  size_t CountNodes() const;

  // Flattening into the entry list (pre-order, root first); the entries refer to the nodes, so
  // the tree must outlive them unchanged. An empty prefix marks the root.
  bool FillEntryList(TEntryList& list) const;
  bool AddEntries(const std::string& prefix, TEntryList& list) const;

  // The text listing of the tree, one line per node in entry-list order; into a LineStore, the
  // compact form a listing of millions is kept in.
  void MakeListing(LineStore& lines, bool indent, bool showDates) const;
  void AddListingLines(const std::string& prefix, LineStore& lines, bool indent,
                       bool showDates) const;

 private:
  void DestroyChildren();
};

}  // namespace qm
