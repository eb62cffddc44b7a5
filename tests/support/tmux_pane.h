// A program in an 80x25 tmux pane of a tmux server of its own, for tests
// that drive the real binary as a user would: send keys, read the pane,
// find the pane's processes. The server is killed when the test ends.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kvt::test {

inline std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline bool HaveTmux() {
  return RunCommand("command -v tmux").find("tmux") != std::string::npos;
}

// Polls in real time (tmux is a real program) until the condition holds.
inline bool Eventually(const std::function<bool()>& condition, int seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

class TmuxPane {
 public:
  explicit TmuxPane(const std::string& command) {
    static int serial = 0;
    socket_ = "kvt-pane-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    Run("new-session -d -x 80 -y 25 " + Quote(command));
  }
  ~TmuxPane() { Run("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::string Run(const std::string& args) const {
    return RunCommand("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f /dev/null " + args +
                      " 2>/dev/null");
  }
  std::vector<std::string> Capture() const {
    std::vector<std::string> lines;
    std::istringstream in(Run("capture-pane -p"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lines.resize(25);
    return lines;
  }
  // The process the pane started.
  int PanePid() const {
    const std::string out = Run("display -p '#{pane_pid}'");
    return out.empty() ? -1 : std::atoi(out.c_str());
  }

 private:
  std::string socket_;
};

// The children of a process, from /proc.
inline std::vector<int> ChildrenOf(int pid) {
  std::vector<int> children;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (int child; in >> child;) children.push_back(child);
  return children;
}

}  // namespace kvt::test
