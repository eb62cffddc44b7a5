#include "host/lines/device_lock.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/process_exit.h"

namespace kvt::host {

namespace {

std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::string HeldBy(pid_t pid) {
  std::string name = ProcessName(pid);
  if (name.empty()) return "device is in use by pid " + std::to_string(pid);
  return "device is in use by " + name + " (pid " + std::to_string(pid) + ")";
}

bool Alive(pid_t pid) {
  return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// The pid in a UUCP lock file: ASCII digits, or (an older form) a binary
// int of four bytes.
std::optional<pid_t> LockFilePid(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long pid = 0;
  std::istringstream text(content);
  if (text >> pid) return static_cast<pid_t>(pid);
  if (content.size() == sizeof(int)) {
    int raw = 0;
    content.copy(reinterpret_cast<char*>(&raw), sizeof raw);
    return static_cast<pid_t>(raw);
  }
  return std::nullopt;
}

// A live owner of a lock file for the device's name in one of the dirs.
std::optional<pid_t> LockFileOwner(const std::string& path,
                                   std::span<const std::string_view> lock_dirs) {
  std::string base = path.substr(path.find_last_of('/') + 1);
  if (base.empty()) return std::nullopt;
  for (std::string_view dir : lock_dirs) {
    std::optional<pid_t> pid = LockFilePid(std::string(dir) + "/LCK.." + base);
    if (pid && Alive(*pid)) return pid;
  }
  return std::nullopt;
}

// The process /proc/locks names as holding a lock on the file.
std::optional<pid_t> FlockOwner(const struct stat& file) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; waiters read
    // "1: -> FLOCK ..." and hold nothing.
    std::istringstream fields(line);
    std::string number, kind, mode, access, id;
    long pid = 0;
    if (!(fields >> number >> kind) || kind == "->") continue;
    if (!(fields >> mode >> access >> pid >> id)) continue;
    unsigned major_number = 0, minor_number = 0;
    unsigned long inode = 0;
    if (std::sscanf(id.c_str(), "%x:%x:%lu", &major_number, &minor_number, &inode) != 3) {
      continue;
    }
    if (major_number == major(file.st_dev) && minor_number == minor(file.st_dev) &&
        inode == file.st_ino && pid > 0) {
      return static_cast<pid_t>(pid);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string InUseReason(const std::string& path, std::span<const std::string_view> lock_dirs) {
  if (std::optional<pid_t> pid = LockFileOwner(path, lock_dirs)) return HeldBy(*pid);
  struct stat file {};
  if (stat(path.c_str(), &file) == 0) {
    if (std::optional<pid_t> pid = FlockOwner(file)) return HeldBy(*pid);
  }
  return "device is in use";
}

std::string LockDevice(int fd, const std::string& path, TtyControl& control,
                       std::span<const std::string_view> lock_dirs) {
  if (std::optional<pid_t> pid = LockFileOwner(path, lock_dirs)) return HeldBy(*pid);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return std::string("cannot lock the device: ") + strerror(errno);
    return InUseReason(path, lock_dirs);
  }
  // A program that takes no flock may hold the tty in exclusive mode; the
  // kernel lets a privileged opener in regardless, so that is looked at
  // here.
  int exclusive = 0;
  if (control.GetExclusive(fd, exclusive) == 0 && exclusive != 0) {
    flock(fd, LOCK_UN);
    return "device is in use";
  }
  // Exclusive mode keeps out programs that take no flock. A tty that does
  // not support it is still usable, so its failure is no error. The mode
  // outlives the descriptor while another program has the tty open, so it
  // is remembered for the ways out that close no line.
  control.SetExclusive(fd);
  HoldExclusiveUntilExit(fd);
  return {};
}

void ReleaseDevice(int fd, TtyControl& control) {
  ForgetExclusive(fd);
  control.ClearExclusive(fd);
  flock(fd, LOCK_UN);
}

}  // namespace kvt::host
