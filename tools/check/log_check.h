// quillmoor-check's reading of a run log: the last run in the code page 932 bytes, what it did,
// and the exit status and the one English line a scheduler shows for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::check {

// The exit statuses, one for each way a run can fail to be a good one.
enum Status : int {
  kGood = 0,           // ended with the closing line, no error line
  kErrorLine = 1,      // a line framed by "■"
  kMissingTarget = 2,  // the target folder did not exist
  kNotEnded = 3,       // no closing line: killed, cut short, or still running
  kNoRun = 4,          // no run header in the log
  kUnreadable = 5,     // the log could not be read
  kStale = 6,          // the last run started before the age limit allows
  kUsage = 64,         // the command line was wrong
};

enum class Mode { kAutomatic, kManual, kSimulation };

struct RunSummary {
  Status status = kNoRun;
  std::string start;  // the header line's stamp, "yyyy/mm/dd hh:nn:ss"
  Mode mode = Mode::kAutomatic;
  bool detailed = false;  // LOGX=: the result listing counts the entries
  bool listed = false;    // a result listing was found
  uint64_t files = 0;     // removed (automatic) or processed (manual modes), from the listing
  uint64_t folders = 0;
  std::vector<std::string> errors;  // what each error line says, in English
  std::string lastStage;            // the last stage logged, in English
  bool closed = false;              // the closing line came
  bool missingTarget = false;
};

// Reads the last run in `log` (the log file's bytes).
RunSummary CheckLog(std::string_view log);

// The start stamp as seconds since 1970 read as local time; false when it holds no time.
bool StartTime(const RunSummary& run, int64_t& seconds);

// One line, without its line end, for a mail or the journal: the log's name, then what the run
// did or why there is none.
std::string Describe(const std::string& logName, const RunSummary& run);

}  // namespace qm::check
