// Temporary real-disk trees for tests, on POSIX.
#include "tests/temp_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qm::test {

TempTree::TempTree() {
  std::string templ = (std::filesystem::temp_directory_path() / "quillmoor-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the buffer with a unique name and creates that folder.
  // data() is writable since C++17.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempTree::~TempTree() {
  // rm copes with trees deeper than any path can name; permissions a test took away come back.
  const std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  // A failed removal is ignored. Nothing is thrown from the destructor.
  if (std::system(cmd.c_str()) != 0) return;
}

void TempTree::Folder(const std::string& rel) {
  std::filesystem::create_directories(path_ + "/" + rel);
}

// Missing parent folders are created, and existing content is truncated. SetTime then sets the
// access and write times together.
void TempTree::File(const std::string& rel, const CivilTime& written, const std::string& content) {
  const std::filesystem::path p(path_ + "/" + rel);
  std::filesystem::create_directories(p.parent_path());
  WriteBytes(p.string(), content);
  SetTime(rel, written);
}

// mktime reads the fields as local time, and tm_isdst -1 lets it decide whether daylight saving
// applies. Only whole seconds are set. AT_SYMLINK_NOFOLLOW stamps a link itself, not its target.
void TempTree::SetTime(const std::string& rel, const CivilTime& t) {
  struct tm tm {};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  const std::string p = path_ + "/" + rel;
  if (utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("utimensat failed: " + p);
  }
}

bool TempTree::Exists(const std::string& rel) const {
  return PathExists(path_ + "/" + rel);
}

// Does nothing on POSIX.
void TempTree::MarkHidden(const std::string&) {}

void TempTree::MakeReadOnly(const std::string& rel) {
  // Mode 0444 takes write access from the owner too. The destructor's chmod gives it back so the
  // tree can be removed.
  if (chmod((*this / rel).c_str(), 0444) != 0) throw std::runtime_error("chmod failed: " + rel);
}

bool TempTree::LinkFolder(const std::string& rel, const std::string& target) {
  // The target is stored as given, so a relative target is resolved from the link's folder. A
  // failure throws instead, so the function only ever returns true.
  if (symlink(target.c_str(), (*this / rel).c_str()) != 0) {
    throw std::runtime_error("symlink failed: " + rel);
  }
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat counts a dangling link as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string ReadBytes(const std::string& path) {
  // Binary mode, so the CR LF line ends come back as stored.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Existing content is truncated. Parent folders are not created.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace qm::test
