// The file deletion pass: marked files from the last entry back to entry 1.
#include "cleanup/backward_walk.h"
#include "cleanup/passes.h"
#include "cleanup/removal_workers.h"
#include "platform/walk_workers.h"

namespace qm {

bool DeleteFiles(PassHost& host, const PassWork& work, TDateTime startTime) {
  static constexpr WalkTexts kTexts{"ファイル削除処理中です ", "ファイル削除処理が終了しました ",
                                    "■ファイル削除でエラーが発生しました■"};
  const bool automatic = work.mode == PassMode::kAutomatic;
  // Only an automatic pass asks RemovalWorkersFor for a worker plan; the other modes pass a
  // default RemovalPlan to RemovalWorkers.
  const RemovalPlan plan = automatic ? RemovalWorkersFor(work.fs, work.workers) : RemovalPlan{};
  RemovalWorkers removals(work.fs, work.entries, plan.most, plan.adaptive, work.cutoffDate);
  // The last callback settles the queue, so every removal queued so far has been tried before the
  // walk goes on past it.
  return WalkBackwards(
      host, work, startTime, PassKind::kFiles, kTexts,
      [&](size_t i) {
        EFRec& e = work.entries[i];
        // Only entries marked 1 are handled; any other mark returns false at once.
        if (e.DelMark != 1) return false;
        if (work.mode == PassMode::kSimulation) {
          // A simulation records the file as done without touching the file system; otherwise Done
          // is set only when the deletion is carried out.
          e.Done = 1;
        } else {
          removals.QueueFile(i);
        }
        // An automatic pass neither marks nor scrolls the list line.
        if (automatic) return false;
        host.MarkLine(i);
        host.ScrollTo(i);
        return true;
      },
      [&] { removals.Settle(); });
}

}  // namespace qm
