// A tty device as the line: a USB or on-board serial port, or any tty by its
// path (a pty slave). Opened non-blocking, exclusive and raw; the original
// attributes come back when the line is closed. A port whose modem lines
// can be read (TIOCMGET works) has a wire; a tty without them (a pty slave)
// has none and reads CTS, DSR and DCD on.
#pragma once

#include <termios.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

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
  // A rate outside the baud table or an impossible format leaves the line
  // as it was.
  void SetFormat(const LineFormat& format) override;
  void SetModemControl(bool dtr, bool rts) override;
  ModemStatus GetModemStatus() override;
  void SetBreak(bool on) override;

 private:
  // A read error gives the device's own errno text; an end of file is what
  // a tty reads once it has hung up.
  std::string EndedReason() const override { return "device hung up"; }
  TtyLine(UniqueFd fd, const std::string& path, std::unique_ptr<TtyControl> control,
          const termios& original, const termios& raw, bool has_wire);

  std::unique_ptr<TtyControl> control_;
  termios original_;
  termios current_;
  bool has_wire_;
  bool in_break_ = false;
  ModemStatus last_status_;
};

}  // namespace kvt::host
