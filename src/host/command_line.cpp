/*
 * Turns argv into a CommandLine and supplies the two texts that go with it, the usage text and the
 * settings string in the system's spelling. ParseCommandLine walks the arguments once from left to
 * right, starting from the defaults of CommandLine, and a later option overwrites what an earlier
 * one set, except that drive mappings add up. It checks the form of a value but opens no device,
 * file or directory. The first bad argument ends the parse with one line of error text.
 */
#include "host/command_line.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace kvt::host {

namespace {

// Splits at a fixed place: a letter, then '=', then at least one character of directory. "c=/tmp"
// gives letter 'C' and directory "/tmp"; "C=" is too short and fails. On failure out is left
// untouched. The casts to unsigned char are needed because isalpha and toupper are undefined for
// negative char values, which bytes above 7Fh can be.
bool ParseDrive(const std::string& text, DriveMapping& out) {
  if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return false;
  }
  out.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  out.directory = text.substr(2);
  return true;
}

bool ParseSeconds(const std::string& text, double& out) {
  // Without this test strtod would convert nothing, leave end on the terminating null and pass an
  // empty text off as 0.
  if (text.empty()) return false;
  // strtod sets errno on a range error but never clears it, so an old value would be mistaken for
  // a failure.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "1.5" passes, "1.5s" stops at the 's' and fails. strtod also
  // accepts "inf" and "nan", which isfinite turns away, and "1e999" fails through errno.
  if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}

}  // namespace

// Option names, accepted values and defaults are written out by hand here, so a change in
// ParseCommandLine or in the defaults of CommandLine needs the same change in this text.
std::string UsageText() {
  return "Usage: kvt [OPTIONS] [PROGRAM]\n"
         "Serial communication terminal. PROGRAM is a script started at start-up:\n"
         "NAME or NAME.PRG reads NAME.PRG; without it AUTOEXEC.PRG runs if there is one.\n"
         "\n"
         "  --line SPEC         line of both ports\n"
         "  --com1 SPEC         line of COM1 (default /dev/ttyS0)\n"
         "  --com2 SPEC         line of COM2 (default /dev/ttyS1)\n"
         "  --settings TEXT     line settings as KVTI's *R takes them, applied after KVTI:\n"
         "                      e.g. B115200,C8,S1,PN,XH (baud; 7 or 8 data bits; 1 or 2\n"
         "                      stop bits; parity N, YE even, YO odd; flow N, Y XON/XOFF,\n"
         "                      H RTS/CTS)\n"
         "  --encoding sjis|utf-8|euc-jp\n"
         "                      the line's text encoding (default sjis, the system's own);\n"
         "                      transfers, logs and a program's SEND keep the raw bytes\n"
         "  --drive X=DIR       map DOS drive X: to a host directory (default: all are /)\n"
         "  --uart 8250|16550   UART model (default 16550: with FIFO)\n"
         "  --key-codes dos|vt  what the terminal's cursor, Home, End, Ins, Del, Shift-Tab\n"
         "                      and Alt-letter keys send: dos the system's codes (default;\n"
         "                      Up is Ctrl-K), vt a Linux terminal's (Up is ESC [ A)\n"
         "  --vt                a Linux device or shell: --key-codes vt --encoding utf-8\n"
         "  --headless          no terminal; keys come from --keys\n"
         "  --keys FILE         key file for headless mode (- for stdin)\n"
         "  --screen-dump FILE  write the 25 screen rows as UTF-8 text when kvt ends\n"
         "  --timeout SECONDS   end after this much real time (exit status 124)\n"
         "  --help              show this text\n"
         "  --version           show the version\n"
         "\n"
         "Line SPEC: a device path (/dev/ttyUSB0); pty (its path is shown on the status\n"
         "line and the help screen), pty:PATH (PATH links to it while kvt runs);\n"
         "exec:COMMAND (a shell or program on a terminal of its own, as on a serial\n"
         "console); pipe:COMMAND (the same as a raw byte pipe, for protocol peers);\n"
         "tcp:HOST:PORT; loopback.\n"
         "\n"
         "Keys: F1 opens the menu, and so does Ctrl-\\ (the menu's own key: a menu letter\n"
         "typed with it picks that item). In the menu Z, then 1, ends kvt; ESC closes it.\n"
         "Every other key goes to the line, Ctrl-A, Ctrl-T, Ctrl-] and ~. among them.\n"
         "\n"
         "A first session, as in the README: scripts/run-kvt --line 'exec:bash -i' runs a\n"
         "shell on the line (add --vt for its arrow keys and UTF-8); type exit to end it,\n"
         "then F1, Z, 1 to leave kvt.\n";
}

std::string SystemSettingsText(const std::string& text) {
  constexpr std::string_view kFull = "B115200";
  std::string out;
  std::size_t field = 0;
  // The test is <= so that an empty field after a trailing comma is still visited. For
  // "B115200,C8" (size 10) the first comma is at 7 and "B11520," is written; field becomes 8, "C8"
  // is copied, and field becomes 11, which ends the loop.
  while (field <= text.size()) {
    std::size_t comma = text.find(',', field);
    if (comma == std::string::npos) comma = text.size();
    const std::string_view value = std::string_view(text).substr(field, comma - field);
    // Only a field equal to the full text is replaced, in any position; a longer field such as
    // "B1152000" or a lower-case one is copied as it is.
    out += value == kFull ? std::string_view("B11520") : value;
    if (comma < text.size()) out += ',';
    field = comma + 1;
  }
  return out;
}

// out.line is filled only at the very end, so each early return hands back an empty line together
// with an error. --help and --version merely set flags and parsing goes on, so a wrong option
// after them still makes the whole command line fail.
ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  ParseOutcome out;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An empty argument and a lone "-" count as the program name, not as options. Once
    // options_done is set, later arguments are kept verbatim, even "--" or ones that look like
    // options.
    if (options_done || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      cl.arguments.push_back(arg);
      options_done = true;  // everything after the program name belongs to it
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool has_value = false;
    // Splits at the first '=' only, so "--drive=C=/tmp" gives the name "--drive" and the value
    // "C=/tmp". Single-dash arguments are not split.
    if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    // Called only by options that want a value, so a flag never swallows the argument after it. An
    // inline value wins, even an empty one.
    auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) {
        out.error = "option " + name + " needs a value";
        return false;
      }
      // Advancing i keeps the loop from reading the value as an option. The value may itself start
      // with a dash, which is what lets "--keys -" name stdin.
      value = argv[++i];
      return true;
    };
    if (name == "--help" || name == "-h") {
      cl.help = true;
    } else if (name == "--version") {
      cl.version = true;
    } else if (name == "--headless") {
      cl.headless = true;
    } else if (name == "--vt") {
      // What a Linux peer expects of a terminal today: its keys and UTF-8.
      cl.key_codes = KeyCodeChoice::kVt;
      cl.encoding = EncodingChoice::kUtf8;
    } else if (name == "--line" || name == "--com1" || name == "--com2") {
      if (!take_value()) return out;
      if (value.empty()) {
        out.error = "option " + name + " needs a line";
        return out;
      }
      // Each test excludes the other port's option, so --line passes both and sets both ports.
      // "--line pty --com2 loopback" leaves COM1 on pty and COM2 on loopback; in the reverse order
      // --line overwrites both.
      if (name != "--com2") cl.com1 = value;
      if (name != "--com1") cl.com2 = value;
    } else if (name == "--drive") {
      if (!take_value()) return out;
      DriveMapping d;
      if (!ParseDrive(value, d)) {
        out.error = "--drive wants X=DIR, not '" + value + "'";
        return out;
      }
      cl.drives.push_back(d);
    } else if (name == "--encoding") {
      if (!take_value()) return out;
      if (value == "sjis") {
        cl.encoding = EncodingChoice::kShiftJis;
      } else if (value == "utf-8") {
        cl.encoding = EncodingChoice::kUtf8;
      } else if (value == "euc-jp") {
        cl.encoding = EncodingChoice::kEucJp;
      } else {
        out.error = "--encoding wants sjis, utf-8 or euc-jp, not '" + value + "'";
        return out;
      }
    } else if (name == "--uart") {
      if (!take_value()) return out;
      if (value == "8250") {
        cl.uart = UartModel::k8250;
      } else if (value == "16550" || value == "16550A" || value == "16550a") {
        cl.uart = UartModel::k16550A;
      } else {
        out.error = "--uart wants 8250 or 16550, not '" + value + "'";
        return out;
      }
    } else if (name == "--key-codes") {
      if (!take_value()) return out;
      if (value == "dos") {
        cl.key_codes = KeyCodeChoice::kDos;
      } else if (value == "vt") {
        cl.key_codes = KeyCodeChoice::kVt;
      } else {
        out.error = "--key-codes wants dos or vt, not '" + value + "'";
        return out;
      }
    } else if (name == "--settings") {
      if (!take_value()) return out;
      if (value.empty()) {
        out.error = "option --settings needs a settings string";
        return out;
      }
      cl.settings = value;
    } else if (name == "--keys") {
      if (!take_value()) return out;
      cl.keys_file = value;
    } else if (name == "--screen-dump") {
      if (!take_value()) return out;
      cl.screen_dump = value;
    } else if (name == "--timeout") {
      if (!take_value()) return out;
      double seconds = 0;
      if (!ParseSeconds(value, seconds)) {
        out.error = "--timeout wants a number of seconds, not '" + value + "'";
        return out;
      }
      cl.timeout_seconds = seconds;
    } else {
      out.error = "unknown option " + name;
      return out;
    }
  }
  out.line = std::move(cl);
  return out;
}

}  // namespace kvt::host
