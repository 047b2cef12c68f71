// Bounded command lines; see the header.
#include "frontends/console/command_lines.h"

#include <algorithm>

namespace qm {

void CommandLines::Add(std::string_view data) {
  while (!data.empty()) {
    const size_t end = data.find('\n');
    const size_t body = end == std::string_view::npos ? data.size() : end;
    if (!dropping_) {
      // The bound holds across calls: with partial_ at 4090 and a 10-byte body, 6 bytes are kept
      // and the other 4 dropped.
      const size_t keep = std::min(body, kMaxLine - partial_);
      buffer_.append(data.substr(0, keep));
      partial_ += keep;
      dropping_ = keep < body;  // the rest of this line goes, up to its end
    }
    // Without a line end the unfinished part waits for the next Add.
    if (end == std::string_view::npos) return;
    buffer_ += '\n';
    ++lines_;
    partial_ = 0;
    dropping_ = false;
    data.remove_prefix(end + 1);
  }
}

bool CommandLines::Take(std::string& line) {
  if (lines_ == 0) return false;
  const size_t end = buffer_.find('\n');
  // lines_ > 0 means the buffer holds a '\n', so end is never npos here.
  line.assign(buffer_, 0, end);
  buffer_.erase(0, end + 1);
  --lines_;
  // A CR LF end loses its CR as well.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void CommandLines::Clear() {
  buffer_.clear();
  lines_ = 0;
  partial_ = 0;
  dropping_ = false;
}

}  // namespace qm
