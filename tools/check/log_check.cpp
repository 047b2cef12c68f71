// The log is read as the program writes it: "yyyy/mm/dd hh:nn:ss " and a text per line, CR LF,
// code page 932. The program's texts are matched as their code page 932 bytes, so names in the
// log never need decoding. A run starts at its header line; an appended run may continue the
// last line of a run cut short, so the header is looked for anywhere in a line.
#include "tools/check/log_check.h"

#include <ctime>

#include "platform/cp932_codec.h"

namespace qm::check {
namespace {

constexpr size_t kStampSize = 20;

struct Texts {
  std::string header = EncodeCp932("Quillmoor削除処理を開始しました 処理内容は以下の通りです");
  std::string closing = EncodeCp932("Quillmoor削除終了しました");
  std::string missing = EncodeCp932("   対象フォルダが存在しません:");
  std::string modeLine = EncodeCp932(" ・処理方法　　:");
  std::string automatic = EncodeCp932("自動処理");
  std::string simulation = EncodeCp932("画面表示し手操作かつ");
  std::string levelLine = EncodeCp932(" ・ログ出力　　:");
  std::string detailed = EncodeCp932("詳細ログを出力");
  std::string frame = EncodeCp932("■");
  std::string done = EncodeCp932("○");
  // What each error line and stage line says, in English.
  std::vector<std::pair<std::string, const char*>> errors = {
      {EncodeCp932("■ファイル検索処理でエラーが発生しました■"), "the folder search failed"},
      {EncodeCp932("■内部処理でエラーが発生しました■"), "internal processing failed"},
      {EncodeCp932("■ファイル削除でエラーが発生しました■"), "the file deletion pass failed"},
      {EncodeCp932("■フォルダ削除でエラーが発生しました■"), "the folder removal pass failed"},
  };
  std::vector<std::pair<std::string, const char*>> stages = {
      {EncodeCp932("ファイル検索処理中です"), "searching the tree"},
      {EncodeCp932("内部構築処理中です"), "building the entry list"},
      {EncodeCp932("検索処理が終了しました"), "search ended"},
      {EncodeCp932("一覧表示処理中です"), "listing"},
      {EncodeCp932("ファイル削除処理中です"), "deleting files"},
      {EncodeCp932("ファイル削除処理が終了しました"), "file deletion ended"},
      {EncodeCp932("フォルダ削除処理中です"), "removing folders"},
      {EncodeCp932("フォルダ削除処理が終了しました"), "folder removal ended"},
      {EncodeCp932("一連の処理が終了しました"), "all stages done"},
  };
};

const Texts& TheTexts() {
  static const Texts texts;
  return texts;
}

bool StartsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(0, p.size()) == p;
}

bool EndsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "yyyy/mm/dd hh:nn:ss " (any separators).
bool IsStamp(std::string_view s) {
  if (s.size() < kStampSize) return false;
  for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (!IsDigit(s[i])) return false;
  }
  return s[10] == ' ' && s[19] == ' ';
}

// Strips `p` from the end of `s`; false when `s` does not end with it.
bool Chop(std::string_view& s, std::string_view p) {
  if (!EndsWith(s, p)) return false;
  s.remove_suffix(p.size());
  return true;
}

bool ChopDepth(std::string_view& s) {
  size_t n = 0;
  while (n < s.size() && IsDigit(s[s.size() - 1 - n])) ++n;
  s.remove_suffix(n);
  return n > 0;
}

enum class Kind { kNone, kFile, kFolder, kRoot };

// A result line: the automatic form ends "|DEL|depth|○|" or "|   |depth|  |"; the manual
// modes write their list box lines, which end " |DEL|depth" or " |   |depth" followed by a "○"
// for each time a pass processed the entry.
Kind ResultLine(std::string_view text, bool manual, bool& processed) {
  Kind kind = StartsWith(text, "D|")   ? Kind::kFolder
              : StartsWith(text, "R|") ? Kind::kRoot
              : StartsWith(text, " |") ? Kind::kFile
                                       : Kind::kNone;
  if (kind == Kind::kNone) return kind;
  const std::string& done = TheTexts().done;
  std::string_view rest = text.substr(2);
  if (manual) {
    processed = false;
    while (Chop(rest, done)) processed = true;
    if (!ChopDepth(rest) || !(Chop(rest, " |DEL|") || Chop(rest, " |   |"))) return Kind::kNone;
  } else {
    processed = Chop(rest, "|" + done + "|");
    if (!processed && !Chop(rest, "|  |")) return Kind::kNone;
    if (!ChopDepth(rest) || !(Chop(rest, "|DEL|") || Chop(rest, "|   |"))) return Kind::kNone;
  }
  return kind;
}

std::string Plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

RunSummary CheckLog(std::string_view log) {
  const Texts& t = TheTexts();
  RunSummary run;

  // The last header line that follows a stamp.
  size_t begin = std::string_view::npos;
  for (size_t at = log.size(); at > 0;) {
    const size_t found = log.rfind(t.header, at - 1);
    if (found == std::string_view::npos) break;
    if (found >= kStampSize && IsStamp(log.substr(found - kStampSize))) {
      begin = found - kStampSize;
      break;
    }
    at = found;
  }
  if (begin == std::string_view::npos) return run;
  run.start = std::string(log.substr(begin, kStampSize - 1));

  bool inListing = false;  // the previous line was a result line
  size_t pos = begin;
  while (pos < log.size()) {
    size_t end = log.find('\n', pos);
    if (end == std::string_view::npos) end = log.size();
    std::string_view line = log.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!IsStamp(line)) {
      inListing = false;
      continue;
    }
    const std::string_view text = line.substr(kStampSize);
    const bool manual = run.mode != Mode::kAutomatic;
    bool processed = false;
    const Kind kind = ResultLine(text, manual, processed);
    if (kind != Kind::kNone) {
      if (!inListing) run.files = run.folders = 0;  // a listing of its own: the last one counts
      inListing = true;
      run.listed = true;
      if (processed && kind == Kind::kFile) ++run.files;
      if (processed && kind == Kind::kFolder) ++run.folders;
      continue;
    }
    if (StartsWith(text, t.frame) && EndsWith(text, t.frame) && text.size() >= 2 * t.frame.size()) {
      // The manual modes write their list box into the log, error lines of earlier passes
      // included: those were counted when they came.
      if (manual && inListing) continue;
      const char* what = "an error line was logged";
      for (const auto& [japanese, english] : t.errors) {
        if (text == japanese) what = english;
      }
      run.errors.push_back(what);
      inListing = false;
      continue;
    }
    inListing = false;
    if (text == t.closing) {
      run.closed = true;
      break;
    }
    if (StartsWith(text, t.missing)) {
      run.missingTarget = true;
    } else if (StartsWith(text, t.modeLine)) {
      const std::string_view mode = text.substr(t.modeLine.size());
      run.mode = mode == t.automatic              ? Mode::kAutomatic
                 : StartsWith(mode, t.simulation) ? Mode::kSimulation
                                                  : Mode::kManual;
    } else if (StartsWith(text, t.levelLine)) {
      run.detailed = text.substr(t.levelLine.size()) == t.detailed;
    } else {
      for (const auto& [japanese, english] : t.stages) {
        if (!StartsWith(text, japanese)) continue;
        run.lastStage = english;
        break;
      }
    }
  }
  run.status = run.missingTarget     ? kMissingTarget
               : !run.errors.empty() ? kErrorLine
               : !run.closed         ? kNotEnded
                                     : kGood;
  return run;
}

bool StartTime(const RunSummary& run, int64_t& seconds) {
  if (run.start.size() != kStampSize - 1) return false;
  auto number = [&](size_t at, size_t n) { return std::stoi(run.start.substr(at, n)); };
  std::tm tm{};
  tm.tm_year = number(0, 4) - 1900;
  tm.tm_mon = number(5, 2) - 1;
  tm.tm_mday = number(8, 2);
  tm.tm_hour = number(11, 2);
  tm.tm_min = number(14, 2);
  tm.tm_sec = number(17, 2);
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  seconds = static_cast<int64_t>(t);
  return true;
}

std::string Describe(const std::string& logName, const RunSummary& run) {
  std::string s = logName + ": ";
  if (run.status == kNoRun) return s + "no Quillmoor run in the log";
  const char* mode = run.mode == Mode::kAutomatic ? "automatic"
                     : run.mode == Mode::kManual  ? "manual"
                                                  : "simulation, nothing deleted";
  s += "run started " + run.start + " (" + mode + ") ";
  if (run.status == kMissingTarget) {
    return s + "found no target folder and stopped: nothing deleted";
  }
  s += run.closed ? "ended" : "did not end (killed, cut short or still running)";
  if (!run.closed && !run.lastStage.empty()) s += ", last stage: " + run.lastStage;
  s += "; ";
  if (!run.listed) {
    s += run.detailed ? "no result listing" : "files and folders removed: not counted (LOG=)";
  } else {
    const std::string counts =
        Plural(run.files, "file", "files") + " and " + Plural(run.folders, "folder", "folders");
    s += run.mode == Mode::kAutomatic ? counts + " removed"
         : run.mode == Mode::kManual  ? counts + " processed"
                                      : counts + " would have been removed";
  }
  s += "; ";
  if (run.errors.empty()) return s + "no errors";
  s += Plural(run.errors.size(), "error", "errors") + ": ";
  for (size_t i = 0; i < run.errors.size(); ++i) {
    if (i > 0) s += ", ";
    s += run.errors[i];
  }
  return s;
}

}  // namespace qm::check
