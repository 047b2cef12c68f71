// The folder removal pass: folders in which nothing stays, innermost first, never entry 0.
//
// A folder is chosen exactly when no entry of its subtree has DelMark 0 at the moment it is
// decided. Walking backwards, every entry of a subtree is final before its folder comes up, so
// one flag per entry, handed up the Parent link, says whether anything below stays. That gives
// the decisions of a forward scan over each subtree in time linear in the entries; the run of
// folders at the very end of the list needs no rule of its own, as nothing below them stays.
#include <vector>

#include "cleanup/backward_walk.h"
#include "cleanup/passes.h"
#include "cleanup/removal_workers.h"
#include "platform/walk_workers.h"

namespace qm {

bool RemoveFolders(PassHost& host, const PassWork& work, TDateTime startTime) {
  static constexpr WalkTexts kTexts{"フォルダ削除処理中です", "フォルダ削除処理が終了しました",
                                    "■フォルダ削除でエラーが発生しました■"};
  std::vector<uint8_t> staysBelow;
  const bool automatic = work.mode == PassMode::kAutomatic;
  const RemovalPlan plan = automatic ? RemovalWorkersFor(work.fs, work.workers) : RemovalPlan{};
  RemovalWorkers removals(work.fs, work.entries, plan.most, plan.adaptive, work.cutoffDate);
  // The decisions rest on the marks alone, never on what a removal achieved, so they are all
  // made here in walk order while the removals may still be under way.
  return WalkBackwards(
      host, work, startTime, PassKind::kFolders, kTexts,
      [&](size_t i) {
        if (staysBelow.empty()) staysBelow.assign(work.entries.size(), 0);
        EFRec& e = work.entries[i];
        if (e.Kind == EntryKind::kFolder && !staysBelow[i]) {
          e.DelMark = 1;
          if (work.mode == PassMode::kSimulation) {
            e.Done = 1;
          } else {
            removals.QueueFolder(i);
          }
          if (!automatic) host.MarkLine(i);
        }
        if (e.DelMark == 0 || staysBelow[i]) {
          staysBelow[static_cast<size_t>(CheckedParent(work.entries, i))] = 1;
        }
        if (automatic) return false;
        host.ScrollTo(i);
        return true;
      },
      [&] { removals.Settle(); });
}

}  // namespace qm
