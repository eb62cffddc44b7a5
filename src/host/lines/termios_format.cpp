/*
 * Edits termios records in memory and makes no system call, so the caller has to apply the result
 * to a descriptor itself. The two mode functions change the caller's record in place, while the
 * format function works on a copy and stores it only when the whole format was accepted. B0
 * travels from the rate lookup to the format function as the mark of an unsupported rate.
 */
#include "host/lines/termios_format.h"

#include <array>
#include <utility>

namespace kvt::host {

void MakeRaw(termios& attributes) {
  cfmakeraw(&attributes);
  // cfmakeraw clears IXON but leaves IXOFF and IXANY as they were.
  attributes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  attributes.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS);
  attributes.c_cflag |= CLOCAL | CREAD;
  attributes.c_cc[VMIN] = 1;
  attributes.c_cc[VTIME] = 0;
}

void MakeConsole(termios& attributes) {
  attributes.c_iflag = BRKINT | ICRNL | IXON | IMAXBEL;
  attributes.c_oflag = OPOST | ONLCR;
  // Only the rate bits survive from the old flags: parity and a second stop bit go, and so does
  // CLOCAL.
  attributes.c_cflag = (attributes.c_cflag & (CBAUD | CBAUDEX)) | CS8 | CREAD | HUPCL;
  attributes.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  // Each editing and signal character as the control key that types it.
  static constexpr std::pair<int, char> kControlKeys[] = {
      {VINTR, 'C'}, {VQUIT, '\\'}, {VERASE, 'H'},   {VKILL, 'U'},   {VEOF, 'D'},   {VSTART, 'Q'},
      {VSTOP, 'S'}, {VSUSP, 'Z'},  {VREPRINT, 'R'}, {VWERASE, 'W'}, {VLNEXT, 'V'}, {VDISCARD, 'O'},
  };
  for (const auto& [index, key] : kControlKeys) {
    // A control key sends the low five bits of its letter: 'C' is 0x43 and gives 0x03, 'H' is 0x48
    // and gives 0x08.
    attributes.c_cc[index] = static_cast<cc_t>(key & 0x1F);
  }
  attributes.c_cc[VEOL] = 0;
  attributes.c_cc[VEOL2] = 0;
  attributes.c_cc[VMIN] = 1;
  attributes.c_cc[VTIME] = 0;
}

speed_t SpeedConstant(std::uint32_t baud) {
  static constexpr std::array<std::pair<std::uint32_t, speed_t>, 12> kRates{{
      {75, B75},
      {150, B150},
      {300, B300},
      {600, B600},
      {1200, B1200},
      {2400, B2400},
      {4800, B4800},
      {9600, B9600},
      {19200, B19200},
      {38400, B38400},
      {57600, B57600},
      {115200, B115200},
  }};
  for (const auto& [rate, speed] : kRates) {
    if (rate == baud) return speed;
  }
  return B0;
}

bool ApplyLineFormat(termios& attributes, const LineFormat& format) {
  speed_t speed = SpeedConstant(format.baud);
  if (speed == B0) return false;
  tcflag_t size = 0;
  switch (format.data_bits) {
    case 5:
      size = CS5;
      break;
    case 6:
      size = CS6;
      break;
    case 7:
      size = CS7;
      break;
    case 8:
      size = CS8;
      break;
    default:
      return false;
  }
  if (format.stop_bits != 1 && format.stop_bits != 2) return false;

  termios result = attributes;
  cfsetispeed(&result, speed);
  cfsetospeed(&result, speed);
  // The size is a field of several bits, so the old one must go before the new one is ORed in: on
  // Linux CS7 (0x20) left under CS6 (0x10) would read as CS8 (0x30).
  result.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  result.c_cflag |= size;
  if (format.parity != Parity::kNone) result.c_cflag |= PARENB;
  // PARODD only picks the kind of parity; PARENB above turns it on, so odd needs both.
  if (format.parity == Parity::kOdd) result.c_cflag |= PARODD;
  if (format.stop_bits == 2) result.c_cflag |= CSTOPB;
  attributes = result;
  return true;
}

}  // namespace kvt::host
