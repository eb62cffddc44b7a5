// The program-wide state record: one System made in main and passed by
// reference. Each subsystem keeps its fields in a struct of its own; the
// host services are reached through the interfaces in Host, so a test runs
// the system with a fake clock, a scripted line and a headless screen.
#pragma once

#include "console/console_state.h"
#include "host/clock/clock.h"
#include "host/dos/dos_services.h"
#include "host/keyboard/keyboard_bios.h"
#include "host/machine/machine.h"
#include "host/video/status_display.h"
#include "host/video/video_memory.h"
#include "platform/platform_state.h"
#include "script/script_state.h"
#include "serial/serial_state.h"
#include "system/core_state.h"
#include "system/line_coding_state.h"
#include "system/menu_state.h"
#include "system/startup_settings.h"
#include "system/terminal_options.h"
#include "tools/backlog_state.h"
#include "tools/backlog_viewer_state.h"
#include "tools/editor_state.h"
#include "tools/file_name_state.h"
#include "transfer/log_capture_state.h"
#include "transfer/send_file_state.h"
#include "transfer/transfer_state.h"
#include "widgets/dialog_state.h"
#include "widgets/status_line_state.h"

namespace kvt::host {
class Uart;
class PortOpener;
class LineCharset;
}  // namespace kvt::host

namespace kvt {

// The host parts the system runs on, all built before it and outliving it.
// A run without one of them (a test with no status row) gives the stand-in
// of host/absent_parts.h, so every part is always there.
struct Host {
  host::Clock& clock;
  host::Machine& machine;
  host::DosServices& dos;
  host::VideoMemory& video;
  host::KeyboardBios& keyboard;
  // kvt's status line and notices outside the emulated screen.
  host::StatusDisplay& status;
  // The tables decoding and encoding the line's text use; a line in
  // Shift-JIS looks nothing up in them.
  const host::LineCharset& charset;
  // Opens the chosen port's line and maps its UART when start-up installs
  // the driver.
  host::PortOpener& port_opener;
  // The emulated UART of the chosen port, once start-up has opened it: the
  // transmit path asks it whether the line has a wire and how long a
  // character takes, to pace senders. Null until then.
  host::Uart* uart = nullptr;
};

struct System {
  explicit System(Host h) : host(h) {}

  Host host;
  PlatformState platform;
  StartupSettings startup;
  CoreState core;
  ConsoleState console;
  SerialState serial;
  TerminalOptions terminal;
  LineCodingState line_coding;
  EditorState editors;
  BacklogState backlog;
  BacklogViewerState backlog_viewer;
  FileNameState file_name;
  SendFileState send_file;
  LogCaptureState log_capture;
  TransferState transfer;
  DialogState dialog;
  MenuState menu;
  ScriptState script;
  StatusLineState status_line;
};

}  // namespace kvt
