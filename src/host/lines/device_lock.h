// Exclusive use of a serial device, so two programs never share one port:
// the UUCP lock files other terminal programs leave, an advisory flock on
// the device, and the kernel's exclusive mode (TIOCEXCL). When the device is
// taken, the reason names who holds it where that can be found out.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <string_view>

#include "host/lines/tty_control.h"

namespace kvt::host {

// Where UUCP lock files ("LCK..ttyUSB0", holding the owner's pid) live.
inline constexpr std::string_view kUucpLockDirs[] = {"/run/lock", "/var/lock"};

// Takes the device open on fd for this process alone. Refuses a device with
// a live lock file, a flock of another open, or exclusive mode already set.
// Returns an empty text on success, else the reason ("device is in use by
// NAME (pid N)" or "device is in use"), having taken nothing. The flock goes with the
// descriptor; exclusive mode is cleared by ReleaseDevice, or on the ways out
// that close no line by ReleaseExclusiveDevices (host/process_exit.h).
std::string LockDevice(int fd, const std::string& path, TtyControl& control,
                       std::span<const std::string_view> lock_dirs = kUucpLockDirs);

// Undoes the exclusive mode, which on some ttys (a pty slave) would
// otherwise outlive the descriptor and shut out the next program.
void ReleaseDevice(int fd, TtyControl& control);

// The reason text for a device someone else holds: who, if /proc/locks
// or a live lock file tells, else just "device is in use".
std::string InUseReason(const std::string& path,
                        std::span<const std::string_view> lock_dirs = kUucpLockDirs);

}  // namespace kvt::host
