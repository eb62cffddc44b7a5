#include "host/dos/posix_dos.h"

#include <utility>

namespace kvt::host {
namespace {

// Shift-JIS lead bytes: 81h-9Fh and E0h-FCh.
constexpr std::array<std::uint8_t, 6> kLeadByteTable = {0x81, 0x9F, 0xE0, 0xFC, 0x00, 0x00};

}  // namespace

PosixDos::PosixDos(Machine& machine, std::vector<DriveMapping> drives,
                   const std::vector<std::string>& /*arguments*/, DosConsole* console)
    : machine_(machine), drives_(std::move(drives)), console_(console) {
  tail_[1] = '\r';
}

PosixDos::~PosixDos() = default;

DosResult<std::uint16_t> PosixDos::Create(DosName, std::uint8_t) {
  return {kDosInvalidFunction};
}
DosResult<std::uint16_t> PosixDos::Open(DosName, std::uint8_t) {
  return {kDosInvalidFunction};
}
DosResult<bool> PosixDos::Close(std::uint16_t) {
  return {kDosInvalidFunction};
}
DosResult<std::uint16_t> PosixDos::Read(std::uint16_t, std::span<std::uint8_t>) {
  return {kDosInvalidFunction};
}
DosResult<std::uint16_t> PosixDos::Write(std::uint16_t, std::span<const std::uint8_t>) {
  return {kDosInvalidFunction};
}
DosResult<std::uint32_t> PosixDos::Seek(std::uint16_t, std::uint8_t, std::int32_t) {
  return {kDosInvalidFunction};
}
DosResult<bool> PosixDos::Delete(DosName) {
  return {kDosInvalidFunction};
}
DosResult<bool> PosixDos::Rename(DosName, DosName) {
  return {kDosInvalidFunction};
}
DosResult<bool> PosixDos::MakeDirectory(DosName) {
  return {kDosInvalidFunction};
}
DosResult<bool> PosixDos::FindFirst(DosName, std::uint8_t,
                                    std::span<std::uint8_t, kFindRecordSize>) {
  return {kDosInvalidFunction};
}
DosResult<bool> PosixDos::FindNext(std::span<std::uint8_t, kFindRecordSize>) {
  return {kDosInvalidFunction};
}
DosResult<FileStamp> PosixDos::GetFileStamp(std::uint16_t) {
  return {kDosInvalidFunction};
}
DosResult<bool> PosixDos::SetFileStamp(std::uint16_t, FileStamp) {
  return {kDosInvalidFunction};
}
DosResult<DiskSpace> PosixDos::FreeSpace(std::uint8_t) {
  return {kDosInvalidFunction};
}

DosTime PosixDos::Time() {
  return machine_.TimeOfDay();
}
DosDate PosixDos::Date() {
  return machine_.Date();
}

std::span<const std::uint8_t, 128> PosixDos::CommandTail() {
  return tail_;
}

std::span<const std::uint8_t> PosixDos::LeadByteTable() {
  return kLeadByteTable;
}

std::uint8_t PosixDos::ReadKeyNoEcho() {
  return console_ != nullptr ? console_->ReadKeyNoEcho() : 0;
}

void PosixDos::PrintDollarText(DosName text) {
  if (console_ == nullptr) return;
  for (std::uint8_t c : text) {
    if (c == '$') break;
    console_->WriteChar(c);
  }
}

void PosixDos::Wait(std::uint32_t microseconds) {
  machine_.WaitUntil(machine_.clock().Now() + static_cast<Nanos>(microseconds) * kMicro);
}

InterruptVector PosixDos::GetVector(std::uint8_t number) {
  return machine_.GetVector(number);
}

void PosixDos::SetVector(std::uint8_t number, InterruptVector vector) {
  machine_.SetVector(number, vector);
}

}  // namespace kvt::host
