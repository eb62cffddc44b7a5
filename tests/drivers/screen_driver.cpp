// Runs the terminal renderer and keyboard on the real terminal it is started
// in, for the tmux tests: draws a fixed test screen through the console's
// output engine (double-byte and half-width text, narrow pairs followed by
// text, coloured text) and PutRaw (every control byte, broken pairs), then
// shows every key it reads as four hex digits on rows 20 to 23 until "q" is
// typed. Some keys act first:
//
//   b  rings the bell through the speaker ports
//   r  fills row 25 with a reverse-video bar reading "row 25 bar"
//   c  clears row 25
//   s  sets the status line to kDriverStatus
//   n  puts up the notice kDriverNotice; N takes it away
//
//   screen_driver [--ready FILE]   FILE gets the process id once the screen
//                                  is drawn
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "host/absent_parts.h"
#include "host/clock/clock.h"
#include "host/dos/posix_dos.h"
#include "host/keyboard/terminal_keyboard.h"
#include "host/machine/machine.h"
#include "host/ports/speaker.h"
#include "host/video/cell_glyphs.h"
#include "host/video/cp932_table.h"
#include "host/video/terminal_renderer.h"
#include "host/video/terminal_session.h"
#include "host/video/video_memory.h"
#include "screen_driver_texts.h"
#include "system/system.h"

namespace {

using kvt::System;
using kvt::host::Cell;
using kvt::host::VideoMemory;

// Row 25 straight in video memory, so the engine neither wraps nor scrolls.
void FillLastRow(VideoMemory& video, const char* text, std::uint8_t attr) {
  const std::size_t length = std::strlen(text);
  for (int c = 0; c < VideoMemory::kColumns; ++c) {
    auto ch = static_cast<std::uint8_t>(static_cast<std::size_t>(c) < length ? text[c] : ' ');
    video.Put(VideoMemory::kRows - 1, c, Cell{ch, attr});
  }
}

// Text goes through the console's output engine with the given attribute;
// bytes the engine would act on (control codes, broken pairs) are put raw.
void Write(System& sys, int row, int column, const char* bytes, std::size_t size, std::uint8_t attr,
           bool raw) {
  kvt::SetCursor(sys, row, column);
  sys.console.current_attribute = attr;
  for (std::size_t i = 0; i < size; ++i) {
    auto b = static_cast<std::uint8_t>(bytes[i]);
    if (raw) {
      kvt::PutRaw(sys, b);
    } else {
      kvt::TerminalOutput(sys, b);
    }
  }
}
void Put(System& sys, int row, int column, const char* text, std::uint8_t attr = 0x07) {
  Write(sys, row, column, text, std::strlen(text), attr, false);
}
void PutRawBytes(System& sys, int row, int column, const char* bytes, std::size_t size) {
  Write(sys, row, column, bytes, size, 0x07, true);
}

void FillTestScreen(System& sys) {
  Put(sys, 0, 0, "kanji:");
  Put(sys, 0, 10, "\x8A\xBF\x8E\x9A");  // 漢字
  Put(sys, 0, 14, "|end");
  Put(sys, 1, 0, "kana:");
  Put(sys, 1, 10, "\xB6\xC0\xB6\xC5");  // ｶﾀｶﾅ
  Put(sys, 1, 14, "|end");
  Put(sys, 2, 0, "narrow:");
  Put(sys, 2, 10, "\x84\x9F");  // ─ (box drawing, width 1)
  Put(sys, 2, 12, "text");
  Put(sys, 2, 20, "\x81\x9B");  // ○
  Put(sys, 2, 22, "x");
  Put(sys, 2, 24, "\x83\xBF");  // α
  Put(sys, 2, 26, "y");

  Put(sys, 3, 0, "ctrl:");
  char controls[32];
  for (int i = 0; i < 31; ++i) controls[i] = static_cast<char>(i + 1);
  controls[31] = '\x7F';
  PutRawBytes(sys, 3, 10, controls, sizeof controls);
  Put(sys, 3, 42, "|after");

  Put(sys, 4, 0, "high:");
  PutRawBytes(sys, 4, 10, "\x80\xA0\xFD\xFE\xFF", 5);
  Put(sys, 4, 15, "|after");
  PutRawBytes(sys, 4, 24, "\x88 Z", 3);      // a lead byte without its trail
  PutRawBytes(sys, 4, 30, "\x85\x40|z", 4);  // a pair that is no character

  Put(sys, 5, 0, "\x1b[31mRED");      // an SGR through the engine: bright red on black
  Put(sys, 5, 10, "BLUE", 0x1F);      // bright white on blue
  Put(sys, 5, 20, "BRIGHTBG", 0xE0);  // black on bright yellow
  Put(sys, 5, 30, "CYAN", 0x03);      // cyan on black

  PutRawBytes(sys, 6, 0, "\0\0\0\0\0", 5);  // byte 0 shows blank
  Put(sys, 6, 5, "zero");
  Put(sys, 7, 0, "half");
  PutRawBytes(sys, 7, 79, "\x88", 1);  // a lead byte in the last column

  std::string last(78, 'x');
  Put(sys, 24, 0, last.c_str());
  Put(sys, 24, 78, "\x8A\xBF");  // 漢 in the bottom-right corner

  kvt::SetCursor(sys, 10, 5);
  kvt::ShowCursor(sys);
}

void ShowKey(System& sys, int index, std::uint16_t key) {
  constexpr int kPerRow = 16;
  int row = 20 + (index / kPerRow) % 4;
  int column = (index % kPerRow) * 5;
  char hex[6];
  std::snprintf(hex, sizeof hex, "%04X", key);
  Put(sys, row, column, hex);
}

}  // namespace

int main(int argc, char** argv) {
  const char* ready = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ready") == 0 && i + 1 < argc) ready = argv[++i];
  }

  kvt::host::RealClock clock;
  kvt::host::Machine machine(clock);
  kvt::host::Cp932Table table;
  kvt::host::CellGlyphs glyphs(table);
  VideoMemory video;
  kvt::host::TerminalSession session(0, 1);
  std::string error;
  if (!session.Start(error)) {
    std::fprintf(stderr, "screen_driver: %s\n", error.c_str());
    return 1;
  }
  kvt::host::TerminalRenderer renderer(video, glyphs, session, clock);
  kvt::host::TerminalKeyboard keyboard(session.in_fd(), machine, table, renderer);
  kvt::host::Speaker speaker(renderer);
  speaker.Map(machine.ports());
  machine.Attach(renderer);
  machine.Attach(keyboard);

  kvt::host::PosixDos dos(machine, {}, {});
  kvt::host::AbsentParts absent;
  System sys(kvt::Host{.clock = clock,
                       .machine = machine,
                       .dos = dos,
                       .video = video,
                       .keyboard = keyboard,
                       .status = absent.status,
                       .charset = absent.charset,
                       .port_opener = absent.port_opener});
  FillTestScreen(sys);
  renderer.Flush();
  if (ready != nullptr) {
    if (FILE* f = std::fopen(ready, "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }

  for (int n = 0; !keyboard.hung_up(); ++n) {
    std::uint16_t key = keyboard.ReadKey();
    const char ch = static_cast<char>(key & 0xFF);
    if (ch == 'q') break;
    if (ch == 'r') FillLastRow(video, "row 25 bar", 0x70);
    if (ch == 'c') FillLastRow(video, "", 0x07);
    if (ch == 's') renderer.SetStatusLine(kvt::test::kDriverStatus);
    if (ch == 'n') renderer.SetNotice(kvt::test::kDriverNotice);
    if (ch == 'N') renderer.SetNotice("");
    if (ch == 'b') {
      machine.Out(0x43, 0xB6);  // channel 2, square wave, divisor 1193 (1 kHz)
      machine.Out(0x42, 1193 & 0xFF);
      machine.Out(0x42, 1193 >> 8);
      machine.Out(0x61, static_cast<std::uint8_t>(machine.In(0x61) | 0x03));
      machine.Out(0x61, static_cast<std::uint8_t>(machine.In(0x61) & ~0x03));
    }
    ShowKey(sys, n, key);
  }
  renderer.Flush();
  return 0;
}
