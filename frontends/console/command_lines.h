// Splits console input into command lines of bounded length. An over-long line keeps its first
// kMaxLine bytes and the rest of it is dropped, so that endless input without line ends (a
// device of zeros on standard input) costs bounded memory and time linear in what was read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

class CommandLines {
 public:
  static constexpr size_t kMaxLine = 4096;

  // Appends input as it came.
  void Add(std::string_view data);
  // Takes the next whole line, without its end (LF or CR LF); false when none is complete.
  bool Take(std::string& line);
  // The input ended: a line without its end is dropped.
  void Clear();

 private:
  std::string buffer_;  // whole lines not yet taken, then the unfinished one
  size_t lines_ = 0;    // whole lines in the buffer
  size_t partial_ = 0;  // bytes of the unfinished line kept so far
  bool dropping_ = false;
};

}  // namespace qm
