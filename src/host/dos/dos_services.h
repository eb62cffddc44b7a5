// The int 21h services the system calls, as DOS offers them: handles,
// names in Shift-JIS, DOS error codes, the 43-byte find record, packed file
// dates and times. Results follow DOS: a call either succeeds with its
// values or fails with a DOS error code (the carry flag and AX of the real
// call). Nothing here knows the system's file slots or error flags.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/clock/dos_time.h"
#include "host/dos/child_output.h"
#include "host/machine/machine.h"

namespace kvt::host {

// DOS error codes used by the system.
enum DosCode : std::uint16_t {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInsufficientMemory = 8,
  kDosInvalidAccess = 12,
  kDosInvalidDrive = 15,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosSeekError = 25,
  kDosGeneralFailure = 31,
  kDosFileExists = 80,
};

// A service result: code 0 and a value, or a DOS error code.
template <typename T>
struct DosResult {
  std::uint16_t code = kDosOk;
  T value{};
  bool ok() const { return code == kDosOk; }
};

// The disk transfer area record of find first and find next. Bytes 0-20 are
// the service's own search state; the entry follows at the DOS offsets.
inline constexpr int kFindRecordSize = 43;
struct FindRecordLayout {
  static constexpr int kAttribute = 21;
  static constexpr int kTime = 22;  // packed, little-endian
  static constexpr int kDate = 24;
  static constexpr int kSize = 26;  // 32-bit little-endian
  static constexpr int kName = 30;  // 13 bytes, zero-terminated, "NAME.EXT"
  static constexpr int kNameSize = 13;
};

// File attributes of find records, create and the attribute mask.
enum DosAttribute : std::uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

struct FileStamp {
  std::uint16_t time = 0;  // packed DOS time
  std::uint16_t date = 0;  // packed DOS date
};

struct DiskSpace {  // function 36h
  std::uint16_t sectors_per_cluster = 0;
  std::uint16_t free_clusters = 0;
  std::uint16_t bytes_per_sector = 0;
  std::uint16_t total_clusters = 0;
};

// Names are Shift-JIS bytes without their terminating zero.
using DosName = std::span<const std::uint8_t>;

// What is to follow a child that had kvt's terminal, on that terminal,
// so that what the child printed stays in sight: a text (Shift-JIS) and
// a key waited for. held tells whether the host did it; a child that had
// no terminal of its own (or did not start) leaves both to the caller,
// who shows them on kvt's screen.
struct ChildHold {
  std::span<const std::uint8_t> text;
  bool held = false;
};

// The name create unique (5Ah) picks: "NAME.EXT" and its zero.
inline constexpr int kUniqueNameSize = 13;
using UniqueName = std::span<std::uint8_t, kUniqueNameSize>;

class DosServices {
 public:
  virtual ~DosServices() = default;

  virtual DosResult<std::uint16_t> Create(DosName name, std::uint8_t attribute) = 0;  // 3Ch
  // Create new file (5Bh): fails with code 80 when anything has the name
  // already, a symbolic link too, dangling or not; no link is followed.
  virtual DosResult<std::uint16_t> CreateNew(DosName name, std::uint8_t attribute) = 0;
  // Create unique file (5Ah): a new file of a name nothing has, in the
  // directory (empty: the current one; else ending in a separator). The
  // name picked is written to `name`; on failure `name` is left empty.
  virtual DosResult<std::uint16_t> CreateUnique(DosName directory, UniqueName name) = 0;
  virtual DosResult<std::uint16_t> Open(DosName name, std::uint8_t access) = 0;  // 3Dh
  virtual DosResult<bool> Close(std::uint16_t handle) = 0;                       // 3Eh
  // Reads up to buffer.size() bytes; fewer at end of file.
  virtual DosResult<std::uint16_t> Read(std::uint16_t handle, std::span<std::uint8_t> buffer) = 0;
  // Writes; a full disk or a file size limit gives success with a short count.
  virtual DosResult<std::uint16_t> Write(std::uint16_t handle,
                                         std::span<const std::uint8_t> data) = 0;  // 40h
  virtual DosResult<std::uint32_t> Seek(std::uint16_t handle, std::uint8_t method,
                                        std::int32_t offset) = 0;  // 42h
  virtual DosResult<bool> Delete(DosName name) = 0;                // 41h
  virtual DosResult<bool> Rename(DosName from, DosName to) = 0;    // 56h
  // Puts `from` in the place of `to` in one step, so `to` is at every moment
  // either the old file or the new one; `to` need not exist. A directory
  // (or a link to one) at `to` is refused with code 5. DOS renames only to
  // a free name; this is the host's own service for files kvt rewrites.
  virtual DosResult<bool> Replace(DosName from, DosName to) = 0;
  virtual DosResult<bool> MakeDirectory(DosName name) = 0;  // 39h
  // Get device information (4400h), bit 7 of its answer: true when the
  // handle is not a disk file (a device, a FIFO, a socket).
  virtual DosResult<bool> IsDevice(std::uint16_t handle) = 0;
  // The host's words for why the last call that failed, or wrote fewer bytes
  // than asked, did so ("No space left on device"); empty before any failure.
  virtual std::string_view LastFailure() const = 0;
  // Find first (4Eh) fills the record; find next (4Fh) continues in it.
  virtual DosResult<bool> FindFirst(DosName pattern, std::uint8_t attributes,
                                    std::span<std::uint8_t, kFindRecordSize> record) = 0;
  virtual DosResult<bool> FindNext(std::span<std::uint8_t, kFindRecordSize> record) = 0;
  virtual DosResult<FileStamp> GetFileStamp(std::uint16_t handle) = 0;              // 5700h
  virtual DosResult<bool> SetFileStamp(std::uint16_t handle, FileStamp stamp) = 0;  // 5701h
  // Drive 0 is the current drive, 1 is A and so on (36h); an invalid drive
  // fails with code 15.
  virtual DosResult<DiskSpace> FreeSpace(std::uint8_t drive) = 0;
  virtual DosTime Time() = 0;  // 2Ch
  // The same time for a caller that looks only at its seconds or coarser
  // fields: a wait for the next change then need not wake at every tick.
  virtual DosTime TimeForSeconds() = 0;
  virtual DosDate Date() = 0;  // 2Ah
  // How far the local time files are dated in stands ahead of UTC, in
  // seconds (negative when behind), at a moment given as its local date
  // and time, or as its date and time in UTC; summer time counts as the
  // host keeps it. DOS knew no zone; YMODEM carries UTC.
  virtual std::int32_t UtcOffsetAtLocal(const DosStampFields& local) = 0;
  virtual std::int32_t UtcOffsetAtUtc(const DosStampFields& utc) = 0;
  // The 128-byte tail of the program segment prefix (62h): length byte,
  // the tail, CR.
  virtual std::span<const std::uint8_t, 128> CommandTail() = 0;
  // The double-byte lead table (6300h): (first, last) pairs ended by (0, 0).
  virtual std::span<const std::uint8_t> LeadByteTable() = 0;
  // Load and execute (4B00h) the program with the command tail (length
  // byte, text, CR); the value is the child's return code (4Dh). What the
  // child writes goes to its terminal when kvt has one, else to output.
  // A hold with a text asks for it on the child's terminal once the child
  // has ended, and a key, before kvt's screen comes back (see ChildHold).
  virtual DosResult<std::uint16_t> Exec(DosName program, std::span<const std::uint8_t> tail,
                                        ChildOutput& output, ChildHold& hold) = 0;
  virtual void Wait(std::uint32_t microseconds) = 0;           // BIOS int 15h function 86h
  virtual InterruptVector GetVector(std::uint8_t number) = 0;  // 35h
  virtual void SetVector(std::uint8_t number, InterruptVector vector) = 0;  // 25h
};

}  // namespace kvt::host
