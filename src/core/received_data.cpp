#include "core/received_data.h"

#include <algorithm>
#include <optional>

#include "console/terminal_output.h"
#include "platform/control_codes.h"
#include "platform/strings.h"
#include "script/interpreter.h"
#include "serial/line_decoder.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "tools/backlog.h"
#include "transfer/log_capture.h"

namespace kvt {

namespace {

// How long the second byte of a Shift-JIS pair is waited for: the time the
// PC's 65,500 polls of the ring took. The ring is looked at again after
// each short sleep.
constexpr host::Nanos kTrailWait = 100 * host::kMilli;
constexpr host::Nanos kTrailPollInterval = 1 * host::kMilli;

constexpr std::uint8_t kBlanks[] = "        ";

// A build made only to measure what the backlog store costs the display
// (the CMake option KVT_WITHOUT_BACKLOG_STORE) leaves the store out of the
// terminal loop; every other build keeps it.
#ifdef KVT_WITHOUT_BACKLOG_STORE
constexpr bool kKeepBacklogInLoop = false;
#else
constexpr bool kKeepBacklogInLoop = true;
#endif

// The log files' part of a received byte, inline in the receive path.
// Each file is tried once; the bits are read afresh because a failed write
// of the first may have cleared its own.
[[gnu::always_inline]] inline void CaptureReceived(System& sys, std::uint8_t b) {
  const TerminalOptions& t = sys.terminal;
  if ((t.log_open & kLogFileOpen) != 0) CaptureByte(sys, CaptureFile::kLog, b);
  if ((t.log_open & kDownloadFileOpen) != 0 && t.download_paused != 1) {
    CaptureByte(sys, CaptureFile::kDownload, b);
  }
}

// Log, script, backlog and screen for one byte; a received CR followed by
// a generated LF when asked. Returns nothing; the byte is in last_received.
// kKeepBacklog is false only in the path the store's benchmark measures
// against.
template <bool kKeepBacklog>
[[gnu::always_inline]] inline void PassOn(System& sys, std::uint8_t b) {
  TerminalOptions& t = sys.terminal;
  for (;;) {
    t.last_received = b;
    if (t.log_open != 0) CaptureReceived(sys, b);
    if (t.program_running == 1) ReceivedByte(sys, b);
    if constexpr (kKeepBacklog) {
      if (b == kTab) {
        for (int i = 0; kBlanks[i] != 0; ++i) BacklogStore(sys, kBlanks[i]);
      } else {
        BacklogStore(sys, b);
      }
    }
    if (t.program_running == 1 && t.received_display_off == 1) return;
    if (b != 0) TerminalOutput(sys, b);
    if (b != kCr || t.lf_after_received_cr != 1) return;
    b = kLf;
  }
}

// The screen's and the backlog's part of text decoded from the line's
// encoding: each Shift-JIS byte is stored and shown as a received byte of
// a Shift-JIS line would be, and a character Shift-JIS lacks is shown
// through its stand-in, with its code point beside the cells.
class ReceivedScreen final : public DecodedText {
 public:
  explicit ReceivedScreen(System& sys) : sys_(sys) {}

  void Single(std::uint8_t byte) override { Show(byte); }
  void Pair(std::uint8_t lead, std::uint8_t trail) override {
    Show(lead);
    Show(trail);
  }
  void Foreign(char32_t c) override {
    const int width = sys_.host.charset.Width(c);
    if (width != 1 && width != 2) {
      Invalid();
      return;
    }
    host::VideoMemory& video = sys_.host.video;
    video.BeginForeign(c);
    if (width == 1) {
      Show(host::VideoMemory::kNarrowStandIn);
    } else {
      Show(host::VideoMemory::kWideStandIn[0]);
      Show(host::VideoMemory::kWideStandIn[1]);
    }
    video.EndForeign();
  }
  void Invalid() override { Show(host::VideoMemory::kNarrowStandIn); }

  // Backlog and screen for one byte; a CR followed by a generated LF when
  // asked, which is logged and given to the script as well.
  void Show(std::uint8_t b) {
    TerminalOptions& t = sys_.terminal;
    for (;;) {
      if (b == kTab) {
        for (int i = 0; kBlanks[i] != 0; ++i) BacklogStore(sys_, kBlanks[i]);
      } else {
        BacklogStore(sys_, b);
      }
      if (t.program_running == 1 && t.received_display_off == 1) return;
      if (b != 0) TerminalOutput(sys_, b);
      if (b != kCr || t.lf_after_received_cr != 1) return;
      b = kLf;
      t.last_received = b;
      if (t.log_open != 0) CaptureReceived(sys_, b);
      if (t.program_running == 1) ReceivedByte(sys_, b);
    }
  }

 private:
  System& sys_;
};

// A byte from a line in another encoding than Shift-JIS: the log and the
// script have it as it came; the backlog and the screen have its text.
void PassOnDecoded(System& sys, std::uint8_t b) {
  TerminalOptions& t = sys.terminal;
  t.last_received = b;
  if (t.log_open != 0) CaptureReceived(sys, b);
  if (t.program_running == 1) ReceivedByte(sys, b);
  ReceivedScreen screen(sys);
  LineDecoder& decoder = sys.line_coding.received;
  // ASCII between characters is itself in every encoding the line has.
  if (b < 0x80 && decoder.Between()) {
    screen.Show(b);
  } else {
    decoder.Feed(b, screen);
  }
}

}  // namespace

void LogReceived(System& sys, std::uint8_t b) {
  CaptureReceived(sys, b);
}

namespace {

// A byte taken from the ring: the machine made progress, the line's quiet
// time starts again, and the byte goes to the log, the script, the backlog
// and the screen.
template <bool kKeepBacklog>
[[gnu::always_inline]] inline void TakeReceived(System& sys, std::uint8_t b) {
  sys.host.machine.MarkProgress();
  sys.platform.idle_stopwatch.state = kStopwatchIdle;
  PassOn<kKeepBacklog>(sys, b);
}

// Nothing more came: what the capture files hold goes to disk, and the
// script has its idle tick.
void NothingReceived(System& sys) {
  FlushCaptures(sys);
  if (sys.terminal.program_running == 1) ReceivedIdle(sys);
}

// The wait for the second byte of a pair whose lead byte was shown: the
// byte after a lead byte is its second byte, whatever its value (many
// second bytes lie in the lead ranges too), and the character is complete.
template <bool kKeepBacklog>
[[gnu::noinline]] bool DrainTrail(System& sys) {
  TerminalOptions& t = sys.terminal;
  host::Machine& machine = sys.host.machine;
  t.drain_polls = 0;
  // Set at the first empty poll: a trail that is there at once, as in a
  // flood, costs no look at the clock.
  host::Nanos deadline = host::kNoDeadline;
  for (;;) {
    ++t.drain_polls;
    const std::optional<std::uint8_t> got = ReadReceived(sys);
    if (got) {
      TakeReceived<kKeepBacklog>(sys, *got);
      return true;
    }
    const host::Nanos now = sys.host.clock.Now();
    if (deadline == host::kNoDeadline) deadline = now + kTrailWait;
    if (now >= deadline) break;
    machine.WaitUntil(std::min(now + kTrailPollInterval, deadline));
  }
  NothingReceived(sys);
  return true;
}

// The receive path of a line in another encoding: the decoder holds a
// character that is not complete yet, so no byte is waited for.
[[gnu::noinline]] bool DrainDecoded(System& sys) {
  sys.terminal.drain_polls = -5;
  const std::optional<std::uint8_t> got = ReadReceived(sys);
  if (!got) {
    NothingReceived(sys);
    return false;
  }
  sys.host.machine.MarkProgress();
  sys.platform.idle_stopwatch.state = kStopwatchIdle;
  PassOnDecoded(sys, *got);
  return true;
}

template <bool kKeepBacklog>
[[gnu::always_inline]] inline bool DrainOne(System& sys) {
  if (sys.line_coding.encoding != LineEncoding::kShiftJis) return DrainDecoded(sys);
  TerminalOptions& t = sys.terminal;
  t.drain_polls = -5;  // -6, and the one poll below
  const std::optional<std::uint8_t> got = ReadReceived(sys);
  if (!got) {
    NothingReceived(sys);
    return false;
  }
  const std::uint8_t b = *got;
  TakeReceived<kKeepBacklog>(sys, b);
  // Lead bytes all lie in the upper half.
  if (b < 0x80 || !IsLeadByte(sys, b)) return true;
  return DrainTrail<kKeepBacklog>(sys);
}

}  // namespace

bool DrainReceived(System& sys) {
  return DrainOne<kKeepBacklogInLoop>(sys);
}

bool DrainReceivedWithoutBacklog(System& sys) {
  return DrainOne<false>(sys);
}

}  // namespace kvt
