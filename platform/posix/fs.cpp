// POSIX file system on directory handles: openat(O_NOFOLLOW), fstatat(AT_SYMLINK_NOFOLLOW),
// unlinkat. No full path is resolved per entry, which is both faster and immune to link swaps.
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"

namespace qm {
namespace {

// The record getdents64 fills in.
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

int32_t AttrOf(const struct stat& st, int parentFd, const char* name) {
  int32_t attr;
  if (S_ISDIR(st.st_mode)) {
    attr = kAttrFolder;
  } else if (S_ISREG(st.st_mode)) {
    attr = kAttrArchive;
  } else if (S_ISLNK(st.st_mode)) {
    attr = kAttrReparse;
    struct stat target {};
    if (fstatat(parentFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode)) attr |= kAttrFolder;
  } else {
    attr = kAttrSystem;  // devices, FIFOs, sockets
  }
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
  if (name[0] == '.') attr |= kAttrHidden;
  return attr;
}

void Fill(FoundEntry& e, const struct stat& st, int parentFd, const char* name) {
  e.fileDate = PackDosClamped(LocalCivil(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  e.attr = AttrOf(st, parentFd, name);
  e.dev = st.st_dev;
  e.ino = st.st_ino;
}

// statx's answer in the form the rest reads.
struct stat StatOf(const struct statx& sx) {
  struct stat st {};
  st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  st.st_ino = sx.stx_ino;
  st.st_mode = sx.stx_mode;
  st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
  st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
  return st;
}

FileSystem::Handle Opened(int fd) {
  if (fd >= 0) return fd;
  return errno == EMFILE || errno == ENFILE ? FileSystem::kOutOfHandles : FileSystem::kNoHandle;
}

// The mount id where statx can't give it (kernels before 5.8), +1 so that 0 stays "unknown".
// File systems that can't make file handles give no id at all.
uint64_t MountIdByFileHandle(int fd) {
  union {
    struct file_handle fh;
    char room[sizeof(struct file_handle) + MAX_HANDLE_SZ];
  } buffer{};
  buffer.fh.handle_bytes = MAX_HANDLE_SZ;
  int mountId = 0;
  if (name_to_handle_at(fd, "", &buffer.fh, &mountId, AT_EMPTY_PATH) != 0) return 0;
  return static_cast<uint64_t>(mountId) + 1;
}

// getdents64 on the folder's own handle: no second handle, no stream object per folder.
long ReadRecords(int fd, char* buffer, size_t size) {
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool IsDots(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The entries in `n` bytes of records, "." and ".." left out.
size_t CountRecords(const char* buffer, long n) {
  size_t count = 0;
  for (long off = 0; off < n;) {
    const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + off);
    off += d->d_reclen;
    if (!IsDots(d->d_name)) ++count;
  }
  return count;
}

constexpr size_t kReadBytes = 64 * 1024;

class PosixFileSystem final : public FileSystem {
 public:
  Handle OpenFolder(const std::string& path) override {
    return Opened(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  Handle OpenSubfolder(Handle parent, const std::string& name) override {
    return Opened(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  // O_PATH: a handle to the folder's place alone. statx, openat and unlinkat work through it,
  // and opening it sends no open to a FUSE or network file system's server (an smbnetfs share
  // reads the whole folder there, tens of milliseconds).
  Handle OpenFolderToChange(const std::string& path) override {
    return Opened(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  Handle OpenSubfolderToChange(Handle parent, const std::string& name) override {
    return Opened(openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  void Close(Handle h) override {
    if (h >= 0) close(h);
  }
  bool Identify(Handle h, FolderId& id) override {
    // One call gives the mount too: st_dev can't tell a bind mount of the same file system.
    struct statx sx {};
    if (statx(h, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &sx) == 0 &&
        (sx.stx_mask & STATX_INO)) {
      id.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
      id.ino = sx.stx_ino;
      id.mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id + 1 : MountIdByFileHandle(h);
      return true;
    }
    struct stat st {};
    if (fstat(h, &st) != 0) return false;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.mount = MountIdByFileHandle(h);
    return true;
  }
  bool ReadFolder(Handle h, const std::function<void(FoundEntry&&)>& sink) override {
    return Read(h, nullptr, sink);
  }
  bool ReadFolderSized(Handle h, const std::function<void(size_t)>& expect,
                       const std::function<void(FoundEntry&&)>& sink) override {
    return Read(h, &expect, sink);
  }
  bool StatEntry(Handle parent, const std::string& name, FoundEntry& out) override {
    struct stat st {};
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    out.name = name;
    Fill(out, st, parent, name.c_str());
    return true;
  }
  bool StatEntryNow(Handle parent, const std::string& name, FoundEntry& out) override {
    // A forced sync makes a network or FUSE file system ask its server instead of answering
    // from the attributes it cached at the scan; a local file system answers as fstatat does.
    struct statx sx {};
    if (statx(parent, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
              STATX_TYPE | STATX_MODE | STATX_INO | STATX_MTIME, &sx) != 0) {
      return false;
    }
    out.name = name;
    Fill(out, StatOf(sx), parent, name.c_str());
    return true;
  }
  // The forced check and the removal, without making a whole entry of the answer.
  bool RemoveFileIfOlder(Handle parent, const std::string& name, uint64_t dev, uint64_t ino,
                         uint32_t cutoff) override {
    struct statx sx {};
    return StillIs(parent, name.c_str(), STATX_MTIME, dev, ino, sx) &&
           PackDosClamped(LocalCivil(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec)) < cutoff &&
           unlinkat(parent, name.c_str(), 0) == 0;
  }
  bool RemoveFolderIfSame(Handle parent, const std::string& name, uint64_t dev,
                          uint64_t ino) override {
    struct statx sx {};
    return StillIs(parent, name.c_str(), 0, dev, ino, sx) &&
           unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
  }
  bool FolderStillIs(Handle h, uint64_t dev, uint64_t ino) override {
    struct statx sx {};
    return statx(h, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_INO, &sx) == 0 &&
           makedev(sx.stx_dev_major, sx.stx_dev_minor) == dev && sx.stx_ino == ino;
  }
  bool RemoveFile(Handle parent, const std::string& name) override {
    return unlinkat(parent, name.c_str(), 0) == 0;
  }
  bool RemoveFolder(Handle parent, const std::string& name) override {
    return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
  }
  bool FolderExists(const std::string& path) override {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
 private:
  // True when the entry `name` is still the one with these ids, asked past any cache as
  // StatEntryNow does.
  static bool StillIs(int parent, const char* name, unsigned more, uint64_t dev, uint64_t ino,
                      struct statx& sx) {
    return statx(parent, name, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_INO | more, &sx) ==
               0 &&
           makedev(sx.stx_dev_major, sx.stx_dev_minor) == dev && sx.stx_ino == ino;
  }

  // Stats and delivers the entries in `n` bytes of records.
  static void Deliver(int h, const char* buffer, long n,
                      const std::function<void(FoundEntry&&)>& sink) {
    for (long off = 0; off < n;) {
      const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + off);
      off += d->d_reclen;
      const char* name = d->d_name;
      if (IsDots(name)) continue;
      struct stat st {};
      if (fstatat(h, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished meanwhile
      FoundEntry e;
      e.name = name;
      Fill(e, st, h, name);
      sink(std::move(e));
    }
  }

  // A folder that one read brings whole is counted from that read. A larger one is counted by
  // reading its records alone first and is then read again from its start: the names are
  // never held twice, whatever the folder's size.
  static bool Read(int h, const std::function<void(size_t)>* expect,
                   const std::function<void(FoundEntry&&)>& sink) {
    alignas(8) char first[kReadBytes];
    alignas(8) char more[kReadBytes];
    const long n = ReadRecords(h, first, sizeof first);
    if (n <= 0) return n == 0;
    long m = ReadRecords(h, more, sizeof more);
    if (m == 0) {
      if (expect != nullptr) (*expect)(CountRecords(first, n));
      Deliver(h, first, n, sink);
      return true;
    }
    if (expect != nullptr && m > 0) {
      size_t count = CountRecords(first, n);
      long k = m;
      while (k > 0) {
        count += CountRecords(more, k);
        k = ReadRecords(h, more, sizeof more);
      }
      // From the start again; after a failed count, without it.
      if (lseek(h, 0, SEEK_SET) != 0) return false;
      if (k == 0) (*expect)(count);
      for (;;) {
        const long r = ReadRecords(h, more, sizeof more);
        if (r <= 0) return r == 0;
        Deliver(h, more, r, sink);
      }
    }
    Deliver(h, first, n, sink);
    while (m > 0) {
      Deliver(h, more, m, sink);
      m = ReadRecords(h, more, sizeof more);
    }
    return m == 0;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace qm
