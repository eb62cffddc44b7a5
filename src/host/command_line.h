// The kvt command line: which lines the two ports use, the drive table, the
// UART model, headless operation for tests and scripts, and the program
// arguments that become the DOS command tail.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvt::host {

enum class UartModel { k16550A, k8250 };

struct DriveMapping {
  char letter = 'C';  // upper case
  std::string directory;
};

struct CommandLine {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  std::vector<DriveMapping> drives;
  UartModel uart = UartModel::k16550A;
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

}  // namespace kvt::host
