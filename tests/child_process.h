// The built programs run as a scheduler runs them: quillmoor on the console with nothing on
// standard input, quillmoor-check with its output caught. POSIX finds them through
// QUILLMOOR_BIN (and QUILLMOOR_CHECK_BIN, or beside quillmoor), else where the build put it;
// Windows beside the test program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qm::test {

struct Ran {
  int status = -1;  // the exit status; -1 when the program could not be started
  std::string out;  // standard output and standard error, in that order
};

// Path of a built program ("quillmoor" or "quillmoor-check"); empty when it is not known.
std::string BuiltProgram(const std::string& name);

// Runs `program` with `args` (console mode, standard input empty) and waits for its end.
Ran RunProgram(const std::string& program, const std::vector<std::string>& args);

#ifndef _WIN32
// The same, with `inChild` run in the child just before the program starts (a resource limit,
// descriptors closed).
Ran RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::function<void()>& inChild);
#endif

}  // namespace qm::test
