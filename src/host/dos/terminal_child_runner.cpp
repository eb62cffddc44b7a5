#include "host/dos/terminal_child_runner.h"

#include <unistd.h>

#include <cerrno>

#include "host/dos/child_spawn.h"
#include "host/dos/child_wait.h"

namespace kvt::host {

DosResult<std::uint16_t> TerminalChildRunner::Run(const ChildCommand& command,
                                                  ChildOutput& /*output*/) {
  ChildWait wait;
  if (!wait.ok()) return {.code = ExecFailureCode(errno)};
  if (!machine_.Attach(wait)) return {.code = kDosInsufficientMemory};
  renderer_.Suspend();
  machine_.Detach(keyboard_);
  const int terminal = session_.in_fd();
  const int foreground = tcgetpgrp(terminal) == getpgrp() ? terminal : -1;
  const SpawnedChild child = SpawnChild(command, ChildSetup{.in = terminal,
                                                            .out = session_.out_fd(),
                                                            .err = session_.out_fd(),
                                                            .foreground = foreground});
  DosResult<std::uint16_t> result{.code = child.code};
  if (child.code == kDosOk) {
    wait.Watch(child.pid, foreground);
    result.value = WaitInMachine(machine_, wait);
  } else {
    machine_.Detach(wait);
  }
  machine_.Attach(keyboard_);
  renderer_.Resume();
  return result;
}

}  // namespace kvt::host
