// A tty device as the line: a USB or on-board serial port, or any tty by its
// path (a pty slave). Opened non-blocking, exclusive and raw; the original
// attributes come back when the line is closed. A port whose modem lines
// can be read (TIOCMGET works) has a wire; a tty without them (a pty slave)
// has none and reads CTS, DSR and DCD on.
//
// The device can be handed to another program for a while (a child that
// runs picocom or a flashing tool on the same port): Release closes it,
// Reacquire opens the same path again as the first open did and puts back
// what the system had set on it.
#pragma once

#include <termios.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/lines/device_lock.h"
#include "host/lines/fd_line.h"
#include "host/lines/open_result.h"
#include "host/lines/termios_format.h"
#include "host/lines/tty_control.h"

namespace kvt::host {

class TtyLine final : public FdLine {
 public:
  // Opens the device at path. control: the terminal calls (the kernel's
  // unless a test records them); lock_dirs: where UUCP lock files are looked
  // for.
  static OpenResult Open(const std::string& path,
                         std::unique_ptr<TtyControl> control = std::make_unique<TtyControl>(),
                         std::span<const std::string_view> lock_dirs = kUucpLockDirs);
  ~TtyLine() override;

  bool HasWire() const override { return has_wire_; }
  // Drops DTR and RTS, ends a break, gives the device its original
  // attributes and exclusive mode back and closes it, which lets go of the
  // flock. Nothing read ahead and not yet taken is kept. Does nothing on a
  // line already released or closed.
  void Release() override;
  // Opens the path again, refused as the first open would be (a lock file,
  // a flock, exclusive mode: the program the device was handed to still
  // holds it), and makes it raw with the format, DTR and RTS and break last
  // set. On failure the line is closed, its reason "cannot reopen PATH:
  // WHY". True at once for a line that was not released and is open.
  bool Reacquire() override;
  // A rate outside the baud table or an impossible format leaves the line
  // as it was. While released, these record what Reacquire puts back.
  void SetFormat(const LineFormat& format) override;
  void SetModemControl(bool dtr, bool rts) override;
  // All off while the line holds no device.
  ModemStatus GetModemStatus() override;
  void SetBreak(bool on) override;

 private:
  // A read error gives the device's own errno text; an end of file is what
  // a tty reads once it has hung up.
  std::string EndedReason() const override { return "device hung up"; }
  TtyLine(UniqueFd fd, const std::string& path, std::unique_ptr<TtyControl> control,
          std::span<const std::string_view> lock_dirs, const termios& original, const termios& raw,
          bool has_wire);
  // DTR and RTS as last set, on the device.
  void ApplyModemControl();

  std::unique_ptr<TtyControl> control_;
  std::vector<std::string> lock_dirs_;  // looked at again by Reacquire
  // As found at the first open; given back at every release and at the end.
  termios original_;
  termios current_;  // raw, with the format last set
  bool has_wire_;
  bool in_break_ = false;
  // DTR and RTS as last set; until the system sets them the device keeps
  // what its open gave it.
  bool modem_set_ = false;
  bool dtr_ = false;
  bool rts_ = false;
  ModemStatus last_status_;
};

}  // namespace kvt::host
