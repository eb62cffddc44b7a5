#include "host/lines/pty_line.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/lines/pseudo_terminal.h"

namespace kvt::host {

namespace {

constexpr char kPtyDirectory[] = "/dev/pts/";

// Where the symbolic link at path points; empty when path is not one.
std::string LinkTarget(const std::string& path) {
  std::array<char, 256> target{};
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
  return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

// Makes link_path a symbolic link to the slave. Returns the reason when it
// cannot or may not.
std::string MakeLink(const std::string& link_path, const std::string& slave_path) {
  struct stat status {};
  if (::lstat(link_path.c_str(), &status) == 0) {
    if (!S_ISLNK(status.st_mode) || !LinkTarget(link_path).starts_with(kPtyDirectory)) {
      return "exists and is not a link to a pty; not replaced";
    }
    // A link left by an earlier run: replaced in one step, so the name
    // never points nowhere.
    const std::string fresh = link_path + ".kvt-" + std::to_string(::getpid());
    if (::symlink(slave_path.c_str(), fresh.c_str()) != 0) return std::strerror(errno);
    if (::rename(fresh.c_str(), link_path.c_str()) != 0) {
      std::string reason = std::strerror(errno);
      ::unlink(fresh.c_str());
      return reason;
    }
    return {};
  }
  if (errno != ENOENT) return std::strerror(errno);
  if (::symlink(slave_path.c_str(), link_path.c_str()) != 0) return std::strerror(errno);
  return {};
}

// The link keeper, between fork and its end: only async-signal-safe calls.
// It holds nothing of the system's but the read end of its pipe, waits for
// that to end (the system has gone, or its line was destroyed), and
// removes the link if it still points at the slave.
[[noreturn]] void KeepLink(int pipe_end, const char* link_path, const char* slave_path) {
  ::setsid();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU}) {
    ::sigaction(signal_number, &ignore, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::dup2(pipe_end, 0);
  ::close_range(1, ~0u, 0);
  char byte = 0;
  while (::read(0, &byte, 1) != 0 && errno == EINTR) {
  }
  char target[256] = {};
  const ssize_t n = ::readlink(link_path, target, sizeof target - 1);
  if (n > 0 && std::strcmp(target, slave_path) == 0) ::unlink(link_path);
  ::_exit(0);
}

}  // namespace

OpenResult PtyLine::Open(const std::string& link_path) {
  const std::string spec = link_path.empty() ? "pty" : "pty:" + link_path;
  PseudoTerminal pair;
  if (!MakePseudoTerminal(pair)) return OpenResult::Failure(spec, std::strerror(errno));
  // The line holds no slave descriptor of its own: a program that leaves
  // the slave then shows as a hang-up of the master.
  pair.slave.Reset();

  pid_t keeper = -1;
  UniqueFd keeper_pipe;
  if (!link_path.empty()) {
    std::string refused = MakeLink(link_path, pair.slave_path);
    if (!refused.empty()) return OpenResult::Failure(spec, refused);
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      const std::string reason = std::strerror(errno);
      ::unlink(link_path.c_str());
      return OpenResult::Failure(spec, reason);
    }
    UniqueFd read_end(ends[0]);
    keeper_pipe.Reset(ends[1]);
    keeper = ::fork();
    if (keeper == 0) KeepLink(read_end.get(), link_path.c_str(), pair.slave_path.c_str());
  }
  return OpenResult{
      std::unique_ptr<Line>(new PtyLine(std::move(pair.master), spec, std::move(pair.slave_path),
                                        link_path, keeper, std::move(keeper_pipe))),
      {}};
}

PtyLine::PtyLine(UniqueFd master, std::string spec, std::string slave_path, std::string link_path,
                 pid_t link_keeper, UniqueFd keeper_pipe)
    : FdLine(std::move(master), std::move(spec), slave_path),
      slave_path_(std::move(slave_path)),
      link_path_(std::move(link_path)),
      link_keeper_(link_keeper),
      keeper_pipe_(std::move(keeper_pipe)) {}

PtyLine::~PtyLine() {
  if (link_path_.empty()) return;
  if (LinkTarget(link_path_) == slave_path_) ::unlink(link_path_.c_str());
  keeper_pipe_.Reset();
  if (link_keeper_ > 0) {
    while (::waitpid(link_keeper_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void PtyLine::SetFormat(const LineFormat& format) {
  SetPtyFormat(fd(), format);
}

}  // namespace kvt::host
