#include "session/shutdown.h"

#include <algorithm>
#include <string_view>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "tools/backlog.h"
#include "transfer/log_capture.h"

namespace kvt {

namespace {

// Line status: the transmitter has nothing left to send.
constexpr std::uint8_t kLsrTransmitterEmpty = 0x40;
// The longest wait for the line to take what is queued: the whole transmit
// ring at 9600 baud, with room to spare.
constexpr int kDrainHundredths = 200;

const std::uint8_t* Text(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

bool TransmitterDrained(System& sys) {
  const SerialState& s = sys.serial;
  if (s.transmit_ring.count != 0) return false;
  return (sys.host.machine.In(s.ports.line_status) & kLsrTransmitterEmpty) != 0;
}

// Sends what is still queued before the port is given back, so the peer
// gets the last bytes (a transfer's final acknowledgement) instead of
// losing them with the port. What arrives meanwhile is read and dropped,
// so the peer's XON still reaches the driver. A line that does not take
// the bytes (held by the peer, gone) ends the wait after about two
// seconds; a stalled transmitter ends it at once.
void DrainTransmitter(System& sys) {
  std::uint8_t last = sys.host.dos.Time().hundredths;
  int waited = 0;
  while (!TransmitterDrained(sys) && !sys.serial.transmit_stalled && waited <= kDrainHundredths) {
    KickTransmitter(sys);
    const bool received = ReadReceived(sys).has_value();
    if (received) {
      sys.host.machine.MarkProgress();
    } else {
      sys.host.machine.Idle();
    }
    const std::uint8_t now = sys.host.dos.Time().hundredths;
    waited += now >= last ? now - last : 100 - last + now;
    last = now;
  }
}

// The notice of a failed save, kept for the process to repeat where the
// user still sees it after the screen has gone.
void KeepEndMessage(System& sys, std::string_view text) {
  CoreState& core = sys.core;
  core.end_message_size = std::min(text.size(), core.end_message.size());
  std::copy_n(text.data(), core.end_message_size, core.end_message.begin());
}

}  // namespace

void Shutdown(System& sys) {
  CloseCapture(sys, CaptureFile::kLog);
  CloseCapture(sys, CaptureFile::kDownload);

  ClearWindow(sys);
  SetCursor(sys, 0, 0);
  HideCursor(sys);
  if (sys.startup.backlog_file_kept == 1) {
    PrintString(sys, Text("Please wait for a while\r"));
    SaveNotice failure;
    if (!BacklogSave(sys, kBacklogFileName, failure)) KeepEndMessage(sys, failure.Text());
  }
  SetColourNumber(sys, 62, 1);
  PrintString(sys, Text(" KVT900ZX Ver.R1.02b (2001/04/01)  END \r\n"));
  DrainTransmitter(sys);
  ReleaseUart(sys);
  ShowCursor(sys);
  sys.core.shutdown_done = true;
}

}  // namespace kvt
