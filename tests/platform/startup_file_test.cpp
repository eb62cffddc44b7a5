// Start-up's files open only as disk files: a FIFO without a writer, a
// link to /dev/zero or to a FIFO, and a directory are turned away at once,
// closed again and booked as a missing file; a disk file, and a link to
// one, stay open for reading.
#include "platform/startup_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "platform/file_errors.h"
#include "platform/file_slots.h"
#include "support/temp_directory.h"
#include "system/system.h"

namespace kvt {
namespace {

const std::uint8_t* U(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

// The descriptors of this process, to see that a file turned away is closed.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

enum class Kind { kFile, kFileLink, kFifo, kFifoLink, kZeroLink, kDirectory, kMissing };

void Make(const test::TempDirectory& dir, const std::string& name, Kind kind) {
  const std::string path = dir / name;
  switch (kind) {
    case Kind::kFile:
      dir.Write(name, "AB");
      break;
    case Kind::kFileLink:
      dir.Write("target", "AB");
      ASSERT_EQ(symlink("target", path.c_str()), 0);
      break;
    case Kind::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case Kind::kFifoLink:
      ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
      ASSERT_EQ(symlink("pipe", path.c_str()), 0);
      break;
    case Kind::kZeroLink:
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
      break;
    case Kind::kDirectory:
      dir.MakeDirectory(name);
      break;
    case Kind::kMissing:
      break;
  }
}

TEST(OpenStartupFileTest, OnlyADiskFileStaysOpen) {
  const struct {
    const char* name;
    Kind kind;
    FileAccess access;
    bool opened;
  } cases[] = {
      {.name = "a file, read", .kind = Kind::kFile, .access = kOpenRead, .opened = true},
      {.name = "a file, read and write",
       .kind = Kind::kFile,
       .access = kOpenReadWrite,
       .opened = true},
      {.name = "a link to a file", .kind = Kind::kFileLink, .access = kOpenRead, .opened = true},
      {.name = "a FIFO, read", .kind = Kind::kFifo, .access = kOpenRead, .opened = false},
      {.name = "a FIFO, read and write",
       .kind = Kind::kFifo,
       .access = kOpenReadWrite,
       .opened = false},
      {.name = "a link to a FIFO", .kind = Kind::kFifoLink, .access = kOpenRead, .opened = false},
      {.name = "a link to /dev/zero, read",
       .kind = Kind::kZeroLink,
       .access = kOpenRead,
       .opened = false},
      {.name = "a link to /dev/zero, read and write",
       .kind = Kind::kZeroLink,
       .access = kOpenReadWrite,
       .opened = false},
      {.name = "a directory", .kind = Kind::kDirectory, .access = kOpenRead, .opened = false},
      {.name = "missing", .kind = Kind::kMissing, .access = kOpenRead, .opened = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDirectory dir;
    Make(dir, "START", c.kind);
    host::FakeClock clock;
    host::Machine machine{clock};
    host::PosixDos dos{machine, {host::DriveMapping{'C', dir.path()}}, {}};
    host::VideoMemory video;
    host::AbsentParts absent;
    System sys{Host{.clock = clock,
                    .machine = machine,
                    .dos = dos,
                    .video = video,
                    .keyboard = absent.keyboard,
                    .status = absent.status,
                    .charset = absent.charset,
                    .port_opener = absent.port_opener}};
    const int before = OpenDescriptors();

    // The open returns at once, FIFO or not: a blocked open would hang here.
    const int result = OpenStartupFile(sys, kSlotBacklog, U("START"), c.access);
    EXPECT_EQ(result, c.opened ? 0 : 1);
    EXPECT_EQ(SlotHandle(sys, kSlotBacklog) != 0, c.opened);
    if (c.opened) {
      std::uint8_t buffer[4] = {};
      const FileCount read = FileRead(sys, kSlotBacklog, buffer, sizeof buffer);
      EXPECT_EQ(read.result, 0);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read.count), "AB");
      EXPECT_EQ(FileClose(sys, kSlotBacklog), 0);
    } else if (c.kind != Kind::kDirectory) {
      // Turned away as a missing file is: its flag, and nothing else.
      for (int i = 1; i < kErrorFlagCount; ++i) {
        EXPECT_EQ(sys.platform.file_error_flags[i] != 0, i == ErrorIndex(host::kDosFileNotFound))
            << i;
      }
    }
    // Nothing stays open behind the slot either way.
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

}  // namespace
}  // namespace kvt
