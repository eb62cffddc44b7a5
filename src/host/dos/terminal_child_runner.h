// Children on kvt's terminal: the renderer steps aside (the terminal's own
// screen, the mode the user had, the cursor shown), the keyboard stops
// reading so the child gets every key, and the child runs as the
// terminal's foreground job with the terminal as its input, output and
// error, so that Ctrl-C, Ctrl-Z and Ctrl-\ reach it and not kvt. When it
// ends kvt takes the foreground back, its own raw mode (whatever mode the
// child left) and the alternate screen, and draws everything again.
//
// When kvt does not hold the terminal's foreground itself (started in the
// background), the child still runs in a group of its own but is given no
// foreground: kvt has none to give.
#pragma once

#include "host/dos/child_runner.h"
#include "host/machine/machine.h"
#include "host/video/renderer.h"
#include "host/video/terminal_session.h"

namespace kvt::host {

class TerminalChildRunner final : public ChildRunner {
 public:
  // keyboard: the device that reads the terminal's keys, detached from the
  // machine while a child runs and attached again after.
  TerminalChildRunner(Machine& machine, TerminalSession& session, Renderer& renderer,
                      Device& keyboard)
      : machine_(machine), session_(session), renderer_(renderer), keyboard_(keyboard) {}

  // output is not used: the child writes to the terminal itself.
  DosResult<std::uint16_t> Run(const ChildCommand& command, ChildOutput& output) override;
  bool HoldsOnTerminal() const override { return true; }

 private:
  Machine& machine_;
  TerminalSession& session_;
  Renderer& renderer_;
  Device& keyboard_;
};

}  // namespace kvt::host
