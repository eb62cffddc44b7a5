// kvt on a pty line of its own making with a peer program on the pty's
// slave, as a user runs the two side by side: a test directory with a
// folder for each side and the pty's link beside them; kvt headless in its
// folder running a program file; the peer started in its folder once the
// link is there. Both sides run with the time zone the system's file times
// are written in, so time stamps compare exactly.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "support/child_process.h"
#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {

inline constexpr char kFixedOffsetZone[] = "TZ=JST-9";

// Random bytes of the given size, the same for the same seed.
inline std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// The file's modification time in seconds since 1970, or -1.
inline long long ModifiedAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtime);
}

inline bool SetModifiedAt(const std::string& path, long long seconds) {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                    {static_cast<time_t>(seconds), 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

class PtySession {
 public:
  // Both sides run with the environment's entry for the time zone (TZ=...).
  explicit PtySession(std::string zone = kFixedOffsetZone) : zone_(std::move(zone)) {
    dir.MakeDirectory("kvt");
    dir.MakeDirectory("peer");
  }

  TempDirectory dir;
  std::string kvt_dir() const { return dir / "kvt"; }
  std::string peer_dir() const { return dir / "peer"; }
  std::string line() const { return dir / "line"; }
  std::string KvtFile(const std::string& name) const { return dir / ("kvt/" + name); }
  std::string PeerFile(const std::string& name) const { return dir / ("peer/" + name); }

  // Writes the program (its lines joined with CR LF) into kvt's folder as
  // NAME.PRG and starts kvt with it on "pty:" and the link, with the
  // options given; returns once the link is there (false when it did not
  // come).
  bool StartKvt(const std::string& program_name, const std::string& program_lines,
                int timeout_seconds, const std::string& options = "") {
    dir.Write("kvt/" + program_name + ".PRG", program_lines);
    kvt_ = std::make_unique<ChildProcess>(
        kvt_dir(),
        "exec " + Quote(KVT_BINARY) + (options.empty() ? "" : " " + options) +
            " --headless --line " + Quote("pty:" + line()) +
            " --screen-dump screen.txt --timeout " + std::to_string(timeout_seconds) + " " +
            program_name + " </dev/null 2>stderr.txt",
        std::vector<std::string>{zone_});
    return Eventually([&] { return dir.Exists("line") || !kvt_->running(); }) && dir.Exists("line");
  }

  // Starts the peer's command in its folder; "{line}" in it stands for the
  // pty's path.
  void StartPeer(std::string command) {
    const std::string mark = "{line}";
    for (std::size_t at = command.find(mark); at != std::string::npos;
         at = command.find(mark, at)) {
      command.replace(at, mark.size(), Quote(line()));
    }
    peer_ = std::make_unique<ChildProcess>(peer_dir(), "exec " + command,
                                           std::vector<std::string>{zone_});
  }

  // Exit statuses, -1 when the side had to be ended after the limit.
  int WaitPeer(std::chrono::seconds limit) { return peer_->Wait(limit); }
  int WaitKvt(std::chrono::seconds limit) { return kvt_->Wait(limit); }

  // What kvt left: its stderr and its last screen, for failure messages.
  std::string KvtReport() const {
    return "kvt stderr: " + dir.Read("kvt/stderr.txt") + "\nkvt screen:\n" +
           dir.Read("kvt/screen.txt");
  }

 private:
  std::string zone_;
  std::unique_ptr<ChildProcess> kvt_;
  std::unique_ptr<ChildProcess> peer_;
};

}  // namespace kvt::test
