// A temporary folder on the real disk for tests, with helpers to make dated files and folders.
// Relative paths are written with "/" and joined with the system's separator. temp_tree.cpp is
// the POSIX implementation, win32/temp_tree_win32.cpp the Win32 one.
#pragma once

#include <string>

#include "base/calendar.h"
#include "tests/native_path.h"

namespace qm::test {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& rel) const {
    return path_ + kPathSeparator + Native(rel);
  }
  // Creates parent folders as needed; the time is local.
  void File(const std::string& rel, const CivilTime& written, const std::string& content = "x");
  void Folder(const std::string& rel);
  void SetTime(const std::string& rel, const CivilTime& written);
  bool Exists(const std::string& rel) const;
  // Gives the entry the hidden attribute where the system keeps one (Windows); on POSIX its name
  // beginning with "." is what hides it, and nothing is done.
  void MarkHidden(const std::string& rel);
  // Takes away the right to write: the owner's write bit on POSIX, the read-only attribute on
  // Windows.
  void MakeReadOnly(const std::string& rel);
  // Makes `rel` a link to the folder `target` (a symbolic link); false where the system refuses
  // to make one (Windows without the right to).
  bool LinkFolder(const std::string& rel, const std::string& target);

 private:
  std::string path_;
};

// Reads a whole file's bytes; empty when it is missing.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// True when anything (a link included, not followed) is there.
bool PathExists(const std::string& path);

}  // namespace qm::test
