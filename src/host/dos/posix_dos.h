// DOS on POSIX: the int 21h services of DosServices over host files, with a
// drive table, Shift-JIS names translated to UTF-8 host names, a DOS handle
// table in front of host descriptors, and the time, vectors and waits of the
// emulated machine.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/dos/child_runner.h"
#include "host/dos/dos_find.h"
#include "host/dos/dos_handles.h"
#include "host/dos/dos_paths.h"
#include "host/dos/dos_services.h"
#include "host/dos/name_codec.h"
#include "host/machine/machine.h"

namespace kvt::host {

// Handles, searches and names have fixed capacities (see DosHandles,
// DosSearches, DosPaths); running out is a DOS error, never an allocation.
class PosixDos final : public DosServices {
 public:
  // drives: the drive table (a drive not in it is "/"); arguments: the
  // program's arguments, joined by one blank into the command tail (cut to
  // the 126 bytes the tail holds). A file size limit must end a write short
  // instead of ending the program, so SIGXFSZ is ignored from here on.
  // children: what runs the programs of load-and-execute.
  PosixDos(Machine& machine, const std::vector<DriveMapping>& drives,
           const std::vector<std::string>& arguments, ChildRunner& children);
  // A DOS that runs no programs (NoChildRunner), for runs that must start
  // none: fuzz targets, benchmarks, tests of other services.
  PosixDos(Machine& machine, const std::vector<DriveMapping>& drives,
           const std::vector<std::string>& arguments);
  ~PosixDos() override;
  PosixDos(const PosixDos&) = delete;
  PosixDos& operator=(const PosixDos&) = delete;

  DosResult<std::uint16_t> Create(DosName name, std::uint8_t attribute) override;
  DosResult<std::uint16_t> CreateNew(DosName name, std::uint8_t attribute) override;
  DosResult<std::uint16_t> CreateUnique(DosName directory, UniqueName name) override;
  DosResult<std::uint16_t> Open(DosName name, std::uint8_t access) override;
  DosResult<bool> Close(std::uint16_t handle) override;
  DosResult<std::uint16_t> Read(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
  DosResult<std::uint16_t> Write(std::uint16_t handle, std::span<const std::uint8_t> data) override;
  DosResult<std::uint32_t> Seek(std::uint16_t handle, std::uint8_t method,
                                std::int32_t offset) override;
  DosResult<bool> Delete(DosName name) override;
  DosResult<bool> Rename(DosName from, DosName to) override;
  DosResult<bool> Replace(DosName from, DosName to) override;
  DosResult<bool> MakeDirectory(DosName name) override;
  DosResult<bool> IsDevice(std::uint16_t handle) override;
  std::string_view LastFailure() const override;
  DosResult<bool> FindFirst(DosName pattern, std::uint8_t attributes,
                            std::span<std::uint8_t, kFindRecordSize> record) override;
  DosResult<bool> FindNext(std::span<std::uint8_t, kFindRecordSize> record) override;
  DosResult<FileStamp> GetFileStamp(std::uint16_t handle) override;
  DosResult<bool> SetFileStamp(std::uint16_t handle, FileStamp stamp) override;
  DosResult<DiskSpace> FreeSpace(std::uint8_t drive) override;
  DosTime Time() override;
  DosTime TimeForSeconds() override;
  DosDate Date() override;
  std::int32_t UtcOffsetAtLocal(const DosStampFields& local) override;
  std::int32_t UtcOffsetAtUtc(const DosStampFields& utc) override;
  std::span<const std::uint8_t, 128> CommandTail() override;
  std::span<const std::uint8_t> LeadByteTable() override;
  DosResult<std::uint16_t> Exec(DosName program, std::span<const std::uint8_t> tail,
                                ChildOutput& output, ChildHold& hold) override;
  void Wait(std::uint32_t microseconds) override;
  InterruptVector GetVector(std::uint8_t number) override;
  void SetVector(std::uint8_t number, InterruptVector vector) override;

 private:
  // Opens a resolved name into a new handle.
  DosResult<std::uint16_t> OpenHandle(DosName name, int flags, unsigned mode);
  // Resolves a name that must end in a file or directory name.
  bool ResolveNamed(DosName name, HostPath& path);
  // Keeps the host's reason for a failure and returns its DOS code.
  std::uint16_t Failure(int error, bool parent_missing = false);
  // Returns the code of a call DOS itself refuses, which has no host reason.
  std::uint16_t Refused(std::uint16_t code);
  // Fills command with the host command for a program and its tail and
  // returns 0, or returns the DOS code and leaves command as it was.
  std::uint16_t ExecCommand(DosName program, std::span<const std::uint8_t> tail,
                            ChildCommand& command);
  // A tail's text, or any text, in UTF-8; a character that does not
  // convert passes as its bytes.
  std::string TailToHost(std::span<const std::uint8_t> tail);
  std::string TextToHost(DosName text);

  Machine& machine_;
  ChildRunner& children_;
  NameCodec codec_;
  DosPaths paths_;
  DosHandles handles_;
  DosSearches searches_;
  std::array<std::uint8_t, 128> tail_{};
  int last_errno_ = 0;  // of the last failure, 0 before any
  // Counts the names create unique has tried, so the next try starts afresh.
  std::uint32_t unique_serial_ = 0;
};

}  // namespace kvt::host
