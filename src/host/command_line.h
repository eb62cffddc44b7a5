// The kvt command line: which lines the two ports use, the drive table, the
// UART model, headless operation for tests and scripts, and the program
// arguments that become the DOS command tail.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvt::host {

enum class UartModel { k16550A, k8250 };

// What the terminal's keys send on the line: dos the system's own codes,
// vt a Linux terminal's sequences for the cursor and editing keys.
enum class KeyCodeChoice { kDos, kVt };

struct DriveMapping {
  char letter = 'C';  // upper case
  std::string directory;
};

// The encoding of the line's text (--encoding); the system is Shift-JIS.
enum class EncodingChoice { kShiftJis, kUtf8, kEucJp };

struct CommandLine {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  std::vector<DriveMapping> drives;
  UartModel uart = UartModel::k16550A;
  EncodingChoice encoding = EncodingChoice::kShiftJis;  // --encoding
  // A settings string, as the "*R" value of the settings file takes it;
  // checked and applied by the system.
  std::optional<std::string> settings;
  KeyCodeChoice key_codes = KeyCodeChoice::kDos;  // --key-codes
  bool headless = false;
  std::string keys_file;    // "-" for stdin
  std::string screen_dump;  // empty: none
  std::optional<double> timeout_seconds;
  bool help = false;
  bool version = false;
  std::vector<std::string> arguments;  // after the options
};

struct ParseOutcome {
  std::optional<CommandLine> line;  // empty when the command line is wrong
  std::string error;                // one line, without the program name
};

ParseOutcome ParseCommandLine(int argc, const char* const* argv);

// The usage text printed by --help.
std::string UsageText();

// The settings string of --settings as the system's parser takes it: the
// rate 115200 written out in full ("B115200", as users write it) becomes
// the five characters the system writes it with ("B11520"); the rest is
// left as given.
std::string SystemSettingsText(const std::string& text);

}  // namespace kvt::host
