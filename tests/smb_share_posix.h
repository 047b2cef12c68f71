// A real SMB share for tests and benchmarks: a private Samba server (smbd) on the loopback of a
// network namespace of its own, serving one folder to guests, mounted with the smbnetfs FUSE
// client. Header only, so that only POSIX builds ever see it. Needs root, samba and smbnetfs.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qm::test {

class SmbShare {
 public:
  // Serves `folder` as the share and mounts it; the server's and the client's files go to
  // `work` (made here). The share is up when WhyNot() is empty.
  // `serverIds` false: smbnetfs numbers entries itself, as programs that read folders through
  // readdir() need on this client (see Start).
  SmbShare(const std::string& folder, const std::string& work, bool serverIds = true)
      : work_(work), serverIds_(serverIds) {
    why_ = Start(folder);
    if (!why_.empty()) Stop();
  }
  ~SmbShare() { Stop(); }
  SmbShare(const SmbShare&) = delete;
  SmbShare& operator=(const SmbShare&) = delete;

  const std::string& WhyNot() const { return why_; }
  // The served folder as the client shows it.
  std::string Path() const { return work_ + "/mnt/127.0.0.1/share"; }

 private:
  using Clock = std::chrono::steady_clock;

  static bool Installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), 0600);  // smbnetfs ignores a password line in a file others can read
  }
  // Waits up to `seconds` for `ready`.
  template <class Ready>
  static bool Within(double seconds, Ready ready) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (ready()) return true;
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Starts `argv` as a child that ends with this process, output to `out`.
  static pid_t Spawn(const std::vector<std::string>& argv, const std::string& out,
                     const std::string& home = "") {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // True while the child runs; one that ended is reaped and forgotten (-1), so that its number,
  // free again, is never signalled.
  static bool Alive(pid_t& pid) {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = -1;
    return pid > 0;
  }
  static void End(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // True once smbd listens on port 445 (0x01BD) of its namespace.
  bool Listening() const {
    std::ifstream tcp("/proc/" + std::to_string(smbd_) + "/net/tcp");
    std::string line;
    while (std::getline(tcp, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (local.size() > 5 && local.compare(local.size() - 5, 5, ":01BD") == 0 && state == "0A") {
        return true;
      }
    }
    return false;
  }

  std::string Start(const std::string& folder) {
    if (!Installed("smbd") || !Installed("smbnetfs")) {
      return "samba (smbd) or smbnetfs is not installed (scripts/deps test)";
    }
    if (geteuid() != 0) return "a private smbd needs root";
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "FUSE is unavailable (no /dev/fuse)";
    const passwd* me = getpwuid(geteuid());
    const std::string user = me != nullptr ? me->pw_name : "root";
    const std::string w = work_;
    for (const char* sub :
         {"", "/state", "/lock", "/pid", "/cache", "/private", "/ncalrpc", "/home/.smb", "/mnt"}) {
      std::filesystem::create_directories(w + sub);
    }
    // The share follows links out of it, as a careless server does; without Unix extensions
    // the client sees where a link leads, never the link.
    std::string conf = R"([global]
server role = standalone server
interfaces = 127.0.0.1
bind interfaces only = yes
smb ports = 445
disable netbios = yes
state directory = @W@/state
lock directory = @W@/lock
pid directory = @W@/pid
cache directory = @W@/cache
private dir = @W@/private
ncalrpc dir = @W@/ncalrpc
log file = @W@/smbd.log
map to guest = Bad User
guest account = @USER@
unix extensions = no
allow insecure wide links = yes
load printers = no
printing = bsd
printcap name = /dev/null
disable spoolss = yes
[share]
path = @FOLDER@
guest ok = yes
guest only = yes
read only = no
force user = @USER@
follow symlinks = yes
wide links = yes
)";
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"@W@", w}, {"@USER@", user}, {"@FOLDER@", folder}}) {
      for (size_t at = 0; (at = conf.find(key, at)) != std::string::npos; at += value.size()) {
        conf.replace(at, key.size(), value);
      }
    }
    Write(w + "/smb.conf", conf);
    Write(w + "/home/.smb/smb.conf",
          "[global]\nclient min protocol = SMB2\ndisable netbios = yes\n");
    Write(w + "/home/.smb/smbnetfs.conf",
          "auth \"guest\" \"\"\nsmb_query_browsers \"false\"\nuse_libsecret \"false\"\n");

    // Its own network namespace: port 445 is ours whatever else runs, and nothing but this
    // machine's loopback is ever spoken to.
    smbd_ = Spawn({"unshare", "-n", "sh", "-c",
                   "ip link set lo up && exec smbd --foreground "
                   "--configfile='" +
                       w + "/smb.conf'"},
                  w + "/smbd.out");
    if (!Within(5, [&] { return !Alive(smbd_) || Listening(); }) || !Listening()) {
      return "smbd did not come up within 5 s (see " + w + "/smbd.out)";
    }
    char ns[64];
    const ssize_t n = readlink(("/proc/" + std::to_string(smbd_) + "/ns/net").c_str(), ns, 63);
    if (n > 0) netns_.assign(ns, static_cast<size_t>(n));

    // use_ino: the server's file ids, as the kernel's cifs client gives by default; without it
    // smbnetfs numbers entries by their path, and an entry replaced on the server keeps its
    // number. Its listings then carry inode number 0, which readdir() skips (ls shows an empty
    // folder) while getdents64 gives every record. Names and attributes stay cached for a
    // minute, longer than any run here.
    mounting_ = true;
    client_ =
        Spawn({"nsenter", "-t", std::to_string(smbd_), "-n", "smbnetfs", w + "/mnt", "-f", "-o",
               std::string(serverIds_ ? "use_ino," : "") +
                   "auto_unmount,attr_timeout=60,entry_timeout=60,"
                   "log_file=" +
                   w + "/smbnetfs.log"},
              w + "/smbnetfs.out", w + "/home");
    struct stat st {};
    if (!Within(5, [&] { return stat(Path().c_str(), &st) == 0 || !Alive(client_); }) ||
        !S_ISDIR(st.st_mode)) {
      return "the share did not come up through smbnetfs within 5 s (FUSE unavailable? see " + w +
             "/smbnetfs.log)";
    }
    return "";
  }

  void Stop() {
    const std::string point = work_ + "/mnt";
    if (mounting_) {
      mounting_ = false;
      if (umount2(point.c_str(), MNT_DETACH) != 0) {
        std::system(("fusermount -uz '" + point + "' 2>/dev/null").c_str());
      }
      Within(3, [&] { return !Alive(client_); });
      End(client_);
    }
    if (smbd_ > 0 || !netns_.empty()) {
      // Everything in the namespace is ours: smbd's own children and helpers it started.
      for (const int sig : {SIGTERM, SIGKILL}) {
        SignalNamespace(sig);
        if (Within(3, [&] { return !Alive(smbd_); })) break;
      }
      SignalNamespace(SIGKILL);
      End(smbd_);
    }
  }
  void SignalNamespace(int sig) const {
    if (netns_.empty()) {
      if (smbd_ > 0) kill(smbd_, sig);
      return;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      char ns[64];
      const ssize_t n = readlink(("/proc/" + name + "/ns/net").c_str(), ns, 63);
      if (n > 0 && netns_.compare(0, std::string::npos, ns, static_cast<size_t>(n)) == 0) {
        kill(std::stoi(name), sig);
      }
    }
  }

  std::string work_;
  bool serverIds_;
  std::string why_;
  std::string netns_;
  pid_t smbd_ = -1;
  pid_t client_ = -1;
  bool mounting_ = false;
};

}  // namespace qm::test
