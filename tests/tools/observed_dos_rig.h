// The system on DOS on POSIX in a fresh working directory, with no line:
// its DOS looked on (so a test can make the disk full) and its notices
// kept, for tests of what the system writes to files.
#pragma once

#include <algorithm>

#include "console/console_fixture.h"
#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "support/notice_board.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"
#include "system/system.h"
#include "tools/observed_dos.h"

namespace kvt::testing {

struct ObservedDosRig {
  // True when a file operation left any error flag (1 to 10) set.
  bool AnyErrorFlag() const {
    const auto& f = sys.platform.file_error_flags;
    return std::any_of(f.begin() + 1, f.end(), [](std::uint8_t flag) { return flag != 0; });
  }

  test::TempDirectory dir;
  WorkingDirectory cwd{dir.path()};
  host::FakeClock clock;
  host::Machine machine{clock};
  host::PosixDos posix{machine, {}, {}};
  ObservedDos dos{posix};
  host::VideoMemory video;
  FakeKeyboard keyboard{clock};
  NoticeBoard notices;
  host::ShiftJisCharset charset;
  host::NoPortOpener port_opener;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = keyboard,
                  .status = notices,
                  .charset = charset,
                  .port_opener = port_opener}};
};

}  // namespace kvt::testing
