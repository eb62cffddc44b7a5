#include "host/dos/child_wait.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "host/process_exit.h"

namespace kvt::host {
namespace {

sigset_t ChildSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  return set;
}

std::uint16_t StatusByte(int status) {
  if (WIFSIGNALED(status)) return static_cast<std::uint16_t>((128 + WTERMSIG(status)) & 0xFF);
  return static_cast<std::uint16_t>(WEXITSTATUS(status));
}

}  // namespace

ChildWait::ChildWait() {
  const sigset_t child = ChildSignal();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &child, &old);
  was_blocked_ = sigismember(&old, SIGCHLD) == 1;
  signal_fd_ = signalfd(-1, &child, SFD_NONBLOCK | SFD_CLOEXEC);
}

ChildWait::~ChildWait() {
  ClosePipe();
  if (signal_fd_ >= 0) close(signal_fd_);
  if (!was_blocked_) {
    // A SIGCHLD still pending is taken now, as it would have been.
    const sigset_t child = ChildSignal();
    pthread_sigmask(SIG_UNBLOCK, &child, nullptr);
  }
}

void ChildWait::Watch(pid_t pid, int terminal_fd) {
  pid_ = pid;
  terminal_fd_ = terminal_fd;
  ended_ = false;
}

void ChildWait::ReadOutput(int pipe_fd, ChildText& text, ChildOutput& output) {
  ClosePipe();
  pipe_fd_ = pipe_fd;
  text_ = &text;
  output_ = &output;
}

void ChildWait::ClosePipe() {
  if (pipe_fd_ >= 0) close(pipe_fd_);
  pipe_fd_ = -1;
}

void ChildWait::ReadPipe(int rounds) {
  for (int round = 0; pipe_fd_ >= 0 && round < rounds; ++round) {
    const ssize_t n = read(pipe_fd_, read_.data(), read_.size());
    if (n > 0) {
      const std::size_t size =
          text_->Convert(std::span(read_.data(), static_cast<std::size_t>(n)), converted_);
      if (size > 0) output_->Write(std::span(converted_.data(), size));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end of the pipe (every writer gone) is not looked at again; an
    // empty one is, at the next poll.
    if (n == 0 || errno != EAGAIN) ClosePipe();
    return;
  }
}

void ChildWait::DrainSignals() {
  signalfd_siginfo info;
  while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
}

void ChildWait::Continue(int stop_signal) {
  if (terminal_fd_ >= 0 && (stop_signal == SIGTTIN || stop_signal == SIGTTOU)) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(terminal_fd_, pid_);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  kill(-pid_, SIGCONT);
}

void ChildWait::Reap() {
  // Forgotten before it is reaped: once reaped its pid, and the group's
  // id, may name another process.
  ForgetChild();
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  // Gone already (reaped by a way out that ended it): a hang-up's status.
  status_ = got == pid_ ? StatusByte(status) : static_cast<std::uint16_t>(128 + SIGHUP);
  ended_ = true;
  if (terminal_fd_ >= 0) TakeForeground(terminal_fd_);
  if (pipe_fd_ >= 0) {
    ReadPipe(kReadsAtEnd);
    const std::size_t size = text_->Finish(converted_);
    if (size > 0) output_->Write(std::span(converted_.data(), size));
    ClosePipe();
  }
}

void ChildWait::LookAtChild() {
  for (;;) {
    siginfo_t info{};
    // Looked at without reaping: the child is reaped only once forgotten.
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) !=
        0) {
      if (errno == EINTR) continue;
      Reap();
      return;
    }
    if (info.si_pid != pid_) return;  // still running
    if (info.si_code != CLD_STOPPED && info.si_code != CLD_TRAPPED) {
      Reap();
      return;
    }
    siginfo_t stop{};
    waitid(P_PID, static_cast<id_t>(pid_), &stop, WSTOPPED | WNOHANG);
    Continue(info.si_status);
  }
}

void ChildWait::Poll(Nanos /*now*/) {
  if (pid_ <= 0 || ended_) return;
  ReadPipe(kReadsPerPoll);
  DrainSignals();
  LookAtChild();
}

void ChildWait::AddWaits(WaitSet& set) {
  if (pid_ <= 0 || ended_) return;
  set.Add(signal_fd_, POLLIN);
  set.Add(pipe_fd_, POLLIN);
}

std::uint16_t WaitInMachine(Machine& machine, ChildWait& wait) {
  // Looked at before every sleep as well as after it, so an end that came
  // before the wait costs no sleep.
  while (!wait.ended()) {
    wait.Poll(0);
    if (!wait.ended()) machine.Idle();
  }
  machine.Detach(wait);
  return wait.status();
}

}  // namespace kvt::host
