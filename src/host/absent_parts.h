// What stands in for a host part a run does without: a status display that
// shows nothing, a keyboard on which no key is ever pressed, a port opener
// that opens no line (or gives a UART its owner built and mapped itself),
// and the charset of a line in Shift-JIS, which converts nothing. Each is
// a part like any other, so the system never asks whether it has one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/keyboard/keyboard_bios.h"
#include "host/uart/port_opener.h"
#include "host/uart/uart.h"
#include "host/video/cp932_table.h"
#include "host/video/line_charset.h"
#include "host/video/status_display.h"

namespace kvt::host {

// No status row and no notices: what the system tells the user outside
// the emulated screen goes nowhere.
class NoStatusDisplay final : public StatusDisplay {
 public:
  void SetStatusLine(std::string_view /*text*/) override {}
  void SetNotice(std::string_view /*text*/) override {}
};

// A keyboard nobody types on: no key is ever waiting.
class NoKeyboard final : public KeyboardBios {
 public:
  std::optional<std::uint16_t> PeekKey() override { return std::nullopt; }
  bool KeyWaiting() override { return false; }
  std::uint16_t ReadKey() override { return 0; }
};

// Opens no port: start-up that asks for one fails with error() saying so.
class NoPortOpener final : public PortOpener {
 public:
  Uart* OpenPort(int /*com_port*/) override { return nullptr; }
  const std::string& error() const override { return error_; }
  void ReleaseLine() override {}
  bool ReacquireLine() override { return true; }

 private:
  std::string error_ = "no serial port";
};

// Gives the UART its owner made on a line of its own, whichever port is
// asked for; the line is released and taken back through that UART.
class GivenUartOpener final : public PortOpener {
 public:
  explicit GivenUartOpener(Uart& uart) : uart_(uart) {}
  Uart* OpenPort(int /*com_port*/) override { return &uart_; }
  const std::string& error() const override { return error_; }
  void ReleaseLine() override { uart_.ReleaseLine(); }
  bool ReacquireLine() override { return uart_.ReacquireLine(); }

 private:
  Uart& uart_;
  std::string error_;
};

// The table of a charset that converts nothing, built before the charset
// that refers to it.
struct UnconvertedTable {
  Cp932Table table{Cp932Table::Unconverted{}};
};

// The charset of a line in Shift-JIS, the system's own encoding: decoding
// and encoding convert nothing there, so no table is asked of the C
// library and none of the line's own tables is built.
class ShiftJisCharset final : private UnconvertedTable, public LineCharset {
 public:
  ShiftJisCharset() : LineCharset(table, false, false) {}
  ShiftJisCharset(const ShiftJisCharset&) = delete;
  ShiftJisCharset& operator=(const ShiftJisCharset&) = delete;
};

// Every stand-in at once, for a run that builds only some parts itself.
struct AbsentParts {
  NoKeyboard keyboard;
  NoStatusDisplay status;
  ShiftJisCharset charset;
  NoPortOpener port_opener;
};

}  // namespace kvt::host
