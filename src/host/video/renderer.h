// What the rest of the program asks of whatever shows video memory: the
// terminal renderer on a real terminal, the headless screen otherwise. It is
// a machine device (redraws come due at safe points and before idle waits),
// the bell, and the status line and notice outside the screen.
#pragma once

#include <string>

#include "host/machine/machine.h"
#include "host/video/bell.h"
#include "host/video/status_display.h"

namespace kvt::host {

class Renderer : public Device, public Bell, public StatusDisplay {
 public:
  // Shows now what changed since the last drawing.
  virtual void Flush() = 0;
  // Hands the terminal to a child program (the DOS shell) and takes it back
  // afterwards, drawing everything again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The screen as text (DumpScreen), with a standing notice over row 25 as a
  // terminal without a status line shows it.
  virtual std::string Dump() const = 0;
};

}  // namespace kvt::host
