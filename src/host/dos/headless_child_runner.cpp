/*
 * Attaches a wait to the machine, sets up the pipe, spawns the child and then waits inside the
 * machine; a failure before that wait comes back as a DOS code.
 */
#include "host/dos/headless_child_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/child_spawn.h"
#include "host/dos/child_wait.h"

namespace kvt::host {

DosResult<std::uint16_t> HeadlessChildRunner::Run(const ChildCommand& command,
                                                  ChildOutput& output) {
  ChildWait wait;
  if (!wait.ok()) return {.code = ExecFailureCode(errno)};
  if (!machine_.Attach(wait)) return {.code = kDosInsufficientMemory};
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int pipe_fds[2] = {-1, -1};
  if (nothing < 0 || pipe2(pipe_fds, O_CLOEXEC) != 0) {
    // Saved first, as close may overwrite errno; when open failed, pipe2 never ran and left no
    // pipe to close.
    const int error = errno;
    if (nothing >= 0) close(nothing);
    machine_.Detach(wait);
    return {.code = ExecFailureCode(error)};
  }
  // Only the reading end: an empty pipe gives EAGAIN instead of blocking, while the child's writes
  // still wait when it is full.
  fcntl(pipe_fds[0], F_SETFL, fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);
  ChildText text(table_);
  wait.ReadOutput(pipe_fds[0], text, output);

  const SpawnedChild child =
      SpawnChild(command, ChildSetup{.in = nothing, .out = pipe_fds[1], .err = pipe_fds[1]});
  // Only the child holds the writing end now, so the pipe ends with it.
  close(pipe_fds[1]);
  close(nothing);
  if (child.code != kDosOk) {
    machine_.Detach(wait);
    return {.code = child.code};
  }
  // No foreground terminal was given to this child, hence -1.
  wait.Watch(child.pid, -1);
  return {.value = WaitInMachine(machine_, wait)};
}

}  // namespace kvt::host
