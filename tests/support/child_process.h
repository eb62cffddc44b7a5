// A program a test runs beside the one it tests: a shell command started in
// a directory, in a process group of its own, with a few environment
// settings, waited for with a time limit. One that outlives its limit, or
// the test, is ended by its own process group's id.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvt::test {

class ChildProcess {
 public:
  // environment: "NAME=value" settings added to the test's own.
  ChildProcess(const std::string& directory, const std::string& command,
               const std::vector<std::string>& environment = {}) {
    pid_ = ::fork();
    if (pid_ > 0) ::setpgid(pid_, pid_);  // either side may come first
    if (pid_ != 0) return;
    ::setpgid(0, 0);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    for (const std::string& setting : environment) {
      const std::size_t equals = setting.find('=');
      ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ~ChildProcess() {
    if (running()) End();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() {
    Look();
    return pid_ > 0 && !ended_;
  }

  // Waits until the command exits, at most for the limit. Returns its exit
  // status, or -1 when it had to be ended (or died by a signal).
  int Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (running()) End();
    return status_;
  }

 private:
  void Look() {
    if (pid_ <= 0 || ended_) return;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return;
    ended_ = true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  // The command's whole group: a shell's children go with it.
  void End() {
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 100 && !ended_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Look();
    }
    ::kill(-pid_, SIGKILL);
    if (!ended_) {
      ::waitpid(pid_, nullptr, 0);
      ended_ = true;
    }
    status_ = -1;
  }

  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
};

}  // namespace kvt::test
