// DOS on POSIX with a test looking on: every service is passed through, and
// the file services a test wants to see are counted or reported as they
// are called, while the caller is still inside its work.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/dos/posix_dos.h"

namespace kvt::testing {

class ObservedDos final : public host::DosServices {
 public:
  // Keeps only a reference, so the wrapped object must outlive this one.
  explicit ObservedDos(host::DosServices& dos) : dos_(dos) {}

  // Called with the name of each file created, before it is created.
  std::function<void(const std::string& name)> on_create;
  // Called with the directory of each unique file created (empty for the
  // current one), before it is created: its name is picked in the call.
  std::function<void(const std::string& directory)> on_create_unique;
  int reads() const { return reads_; }
  // When set, the read that reads() counts as this number fails with a
  // general failure and reads nothing, as a disk error would; the reads
  // before and after it are passed through.
  std::optional<int> failing_read;
  // When set, it answers the execute call in place of the DOS passed
  // through: the test sees the program, its tail and the hold, and plays
  // the child (its return code, or the DOS error of a call that failed).
  std::function<host::DosResult<std::uint16_t>(host::DosName program,
                                               std::span<const std::uint8_t> tail,
                                               host::ChildOutput& output, host::ChildHold& hold)>
      on_exec;
  // When set, the disk has room for only this many more bytes: a write past
  // it is cut short as on a full disk, and the reason says so.
  std::optional<std::size_t> disk_room;

  host::DosResult<std::uint16_t> Create(host::DosName name, std::uint8_t attribute) override {
    if (on_create) on_create(std::string(name.begin(), name.end()));
    return dos_.Create(name, attribute);
  }
  host::DosResult<std::uint16_t> CreateNew(host::DosName name, std::uint8_t attribute) override {
    if (on_create) on_create(std::string(name.begin(), name.end()));
    return dos_.CreateNew(name, attribute);
  }
  host::DosResult<std::uint16_t> CreateUnique(host::DosName directory,
                                              host::UniqueName name) override {
    if (on_create_unique) on_create_unique(std::string(directory.begin(), directory.end()));
    return dos_.CreateUnique(directory, name);
  }
  host::DosResult<bool> Replace(host::DosName from, host::DosName to) override {
    return dos_.Replace(from, to);
  }
  host::DosResult<bool> IsDevice(std::uint16_t handle) override { return dos_.IsDevice(handle); }
  std::string_view LastFailure() const override {
    return disk_full_ ? std::string_view("No space left on device") : dos_.LastFailure();
  }
  host::DosResult<std::uint16_t> Open(host::DosName name, std::uint8_t access) override {
    return dos_.Open(name, access);
  }
  host::DosResult<bool> Close(std::uint16_t handle) override { return dos_.Close(handle); }
  host::DosResult<std::uint16_t> Read(std::uint16_t handle,
                                      std::span<std::uint8_t> buffer) override {
    ++reads_;
    if (failing_read == reads_) return {host::kDosGeneralFailure, 0};
    return dos_.Read(handle, buffer);
  }
  host::DosResult<std::uint16_t> Write(std::uint16_t handle,
                                       std::span<const std::uint8_t> data) override {
    if (!disk_room || data.empty()) return dos_.Write(handle, data);
    const std::size_t fits = std::min(*disk_room, data.size());
    if (fits < data.size()) disk_full_ = true;
    *disk_room -= fits;
    if (fits == 0) return {host::kDosOk, 0};
    return dos_.Write(handle, data.first(fits));
  }
  host::DosResult<std::uint32_t> Seek(std::uint16_t handle, std::uint8_t method,
                                      std::int32_t offset) override {
    return dos_.Seek(handle, method, offset);
  }
  host::DosResult<bool> Delete(host::DosName name) override { return dos_.Delete(name); }
  host::DosResult<bool> Rename(host::DosName from, host::DosName to) override {
    return dos_.Rename(from, to);
  }
  host::DosResult<bool> MakeDirectory(host::DosName name) override {
    return dos_.MakeDirectory(name);
  }
  host::DosResult<bool> FindFirst(host::DosName pattern, std::uint8_t attributes,
                                  std::span<std::uint8_t, host::kFindRecordSize> record) override {
    return dos_.FindFirst(pattern, attributes, record);
  }
  host::DosResult<bool> FindNext(std::span<std::uint8_t, host::kFindRecordSize> record) override {
    return dos_.FindNext(record);
  }
  host::DosResult<host::FileStamp> GetFileStamp(std::uint16_t handle) override {
    return dos_.GetFileStamp(handle);
  }
  host::DosResult<bool> SetFileStamp(std::uint16_t handle, host::FileStamp stamp) override {
    return dos_.SetFileStamp(handle, stamp);
  }
  host::DosResult<host::DiskSpace> FreeSpace(std::uint8_t drive) override {
    return dos_.FreeSpace(drive);
  }
  host::DosTime Time() override { return dos_.Time(); }
  host::DosTime TimeForSeconds() override { return dos_.TimeForSeconds(); }
  host::DosDate Date() override { return dos_.Date(); }
  std::int32_t UtcOffsetAtLocal(const host::DosStampFields& local) override {
    return dos_.UtcOffsetAtLocal(local);
  }
  std::int32_t UtcOffsetAtUtc(const host::DosStampFields& utc) override {
    return dos_.UtcOffsetAtUtc(utc);
  }
  std::span<const std::uint8_t, 128> CommandTail() override { return dos_.CommandTail(); }
  std::span<const std::uint8_t> LeadByteTable() override { return dos_.LeadByteTable(); }
  host::DosResult<std::uint16_t> Exec(host::DosName program, std::span<const std::uint8_t> tail,
                                      host::ChildOutput& output, host::ChildHold& hold) override {
    if (on_exec) return on_exec(program, tail, output, hold);
    return dos_.Exec(program, tail, output, hold);
  }
  void Wait(std::uint32_t microseconds) override { dos_.Wait(microseconds); }
  host::InterruptVector GetVector(std::uint8_t number) override { return dos_.GetVector(number); }
  void SetVector(std::uint8_t number, host::InterruptVector vector) override {
    dos_.SetVector(number, vector);
  }

 private:
  host::DosServices& dos_;
  int reads_ = 0;
  bool disk_full_ = false;
};

}  // namespace kvt::testing
