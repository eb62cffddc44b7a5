// Start-up on the emulated machine with real files: a fresh working
// directory for the start-up files, DOS on POSIX, a fake clock, headless
// video memory, a keyboard fed by the test and the ports of the command
// line (both loopback unless a test says otherwise).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "core/startup.h"
#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/uart/line_ports.h"
#include "support/temp_directory.h"
#include "system/system.h"

namespace kvt::testing {

class StartupRig {
 public:
  StartupRig() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) old_cwd_ = buffer;
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
  }
  ~StartupRig() {
    sys.reset();
    ports.reset();
    dos.reset();
    if (!old_cwd_.empty()) {
      EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    }
  }

  // Builds the system (after the files are in place) and runs start-up.
  bool Start(const std::vector<std::string>& arguments = {}, const std::string& com1 = "loopback",
             const std::string& com2 = "loopback") {
    dos.emplace(machine, std::vector<host::DriveMapping>{}, arguments);
    ports.emplace(machine, com1, com2, host::UartModel::k16550A);
    sys.emplace(Host{.clock = clock,
                     .machine = machine,
                     .dos = *dos,
                     .video = video,
                     .keyboard = keyboard,
                     .status = status,
                     .charset = charset,
                     .port_opener = *ports});
    if (before_start) before_start(*sys);
    return Startup(*sys);
  }

  // The characters of a screen row, trailing blanks and zeros dropped.
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
      std::uint8_t ch = video.At(row, c).ch;
      text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  test::TempDirectory dir;
  host::FakeClock clock;
  host::Machine machine{clock};
  host::VideoMemory video;
  FakeKeyboard keyboard{clock};
  host::NoStatusDisplay status;
  host::ShiftJisCharset charset;
  std::optional<host::PosixDos> dos;
  std::optional<host::LinePorts> ports;
  std::optional<System> sys;
  // Runs on the system made for the start, before Startup: what kvt does
  // between building the system and starting it.
  void (*before_start)(System& sys) = nullptr;

 private:
  std::string old_cwd_;
};

template <std::size_t N>
std::string FieldText(const std::array<std::uint8_t, N>& field) {
  return std::string(reinterpret_cast<const char*>(field.data()),
                     strnlen(reinterpret_cast<const char*>(field.data()), N));
}

}  // namespace kvt::testing
