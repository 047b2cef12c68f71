// Standard input, output and error as the program expects to find them: open descriptors, and
// a console that shows the UTF-8 the program writes.
#pragma once

namespace qm {

// Points each of descriptors 0, 1 and 2 that is closed at /dev/null. Run first thing in main:
// otherwise the next file opened (the run log) takes the lowest free number and the console's
// own output lands inside it.
void OpenClosedStandardStreams();

// While it lives, a console the program writes to takes UTF-8 (Japanese texts and names shown as
// they are); the console's own setting comes back afterwards, for the shell that keeps it. A
// terminal on POSIX takes UTF-8 already: nothing to do there.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned previous_ = 0;  // 0: nothing was changed
};

}  // namespace qm
