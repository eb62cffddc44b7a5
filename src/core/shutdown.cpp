/*
 * Ends the session in one pass: capture files closed, the backlog saved if kept, the end line
 * shown, the port released.
 */
#include "core/shutdown.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "core/system.h"
#include "serial/uart_driver.h"
#include "tools/backlog.h"
#include "transfer/log_capture.h"

namespace kvt {

namespace {
const std::uint8_t* Text(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}
}  // namespace

void Shutdown(System& sys) {
  CloseCapture(sys, CaptureFile::kLog);
  CloseCapture(sys, CaptureFile::kDownload);

  ClearWindow(sys);
  SetCursor(sys, 0, 0);
  HideCursor(sys);
  if (sys.startup.backlog_file_kept == 1) {
    // The CR returns to column 0, so the longer END line overwrites this text.
    PrintString(sys, Text("Please wait for a while\r"));
    BacklogSave(sys, kBacklogFileName);
  }
  SetColourNumber(sys, 62, 1);
  PrintString(sys, Text(" KVT900ZX Ver.R1.02b (2001/04/01)  END \r\n"));
  ReleaseUart(sys);
  ShowCursor(sys);
  // The terminal loop stops on this before it touches the released port.
  sys.core.shutdown_done = true;
}

}  // namespace kvt
