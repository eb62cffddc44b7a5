#include "host/dos/posix_dos.h"

#include <sys/statvfs.h>

#include <csignal>
#include <string>

#include "host/clock/local_zone.h"

namespace kvt::host {
namespace {

// Shift-JIS lead bytes: 81h-9Fh and E0h-FCh.
constexpr std::array<std::uint8_t, 6> kLeadByteTable = {0x81, 0x9F, 0xE0, 0xFC, 0x00, 0x00};
// The tail holds its length byte, up to 126 bytes and the closing CR.
constexpr std::size_t kTailTextMax = 126;

// The stand-in runs nothing and holds nothing: one serves every such DOS.
ChildRunner& NoChildren() {
  static NoChildRunner none;
  return none;
}

}  // namespace

PosixDos::PosixDos(Machine& machine, const std::vector<DriveMapping>& drives,
                   const std::vector<std::string>& arguments)
    : PosixDos(machine, drives, arguments, NoChildren()) {}

PosixDos::PosixDos(Machine& machine, const std::vector<DriveMapping>& drives,
                   const std::vector<std::string>& arguments, ChildRunner& children)
    : machine_(machine), children_(children), paths_(drives, codec_), searches_(codec_) {
  std::signal(SIGXFSZ, SIG_IGN);
  std::string joined;
  for (const std::string& argument : arguments) {
    if (!joined.empty()) joined += ' ';
    joined += argument;
  }
  int length = codec_.ToDosLossy(joined, std::span<std::uint8_t>(tail_.data() + 1, kTailTextMax));
  tail_[0] = static_cast<std::uint8_t>(length);
  tail_[1 + length] = '\r';
}

PosixDos::~PosixDos() = default;

DosResult<DiskSpace> PosixDos::FreeSpace(std::uint8_t drive) {
  // Drive 0 takes the current drive, index 2, which is also what drive 3 gives.
  int index = drive == 0 ? paths_.current_drive() : drive - 1;
  if (index >= kDriveCount) return {kDosInvalidDrive};
  const std::string& root = paths_.Root(index);
  struct statvfs vfs;
  if (statvfs(root.empty() ? "/" : root.c_str(), &vfs) != 0) return {kDosInvalidDrive};
  // DOS counts in 16-bit clusters: pick the smallest cluster (512-byte
  // sectors, a power of two of them, up to 64 KiB) that keeps the disk
  // under 65536 clusters, and cap the counts beyond that.
  std::uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  std::uint64_t total = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
  // f_bavail leaves out blocks reserved for the superuser, so the result is what an ordinary
  // program can use.
  std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  DiskSpace space;
  space.bytes_per_sector = 512;
  space.sectors_per_cluster = 1;
  // For 1 GiB, 32 sectors still give 65536 clusters, one too many, so the loop ends at 64 sectors
  // and 32768 clusters. At 128 sectors it stops whatever the size, and the caps below take over.
  while (space.sectors_per_cluster < 128 &&
         total / (std::uint64_t{512} * space.sectors_per_cluster) > 0xFFFF) {
    space.sectors_per_cluster = static_cast<std::uint16_t>(space.sectors_per_cluster * 2);
  }
  std::uint64_t cluster = std::uint64_t{512} * space.sectors_per_cluster;
  space.total_clusters =
      static_cast<std::uint16_t>(std::min<std::uint64_t>(total / cluster, 0xFFFF));
  space.free_clusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(free / cluster, 0xFFFF));
  return {kDosOk, space};
}

DosTime PosixDos::Time() {
  return machine_.TimeOfDay();
}
DosTime PosixDos::TimeForSeconds() {
  return machine_.TimeOfDaySeconds();
}
DosDate PosixDos::Date() {
  return machine_.Date();
}
std::int32_t PosixDos::UtcOffsetAtLocal(const DosStampFields& local) {
  return host::UtcOffsetAtLocal(local);
}
std::int32_t PosixDos::UtcOffsetAtUtc(const DosStampFields& utc) {
  return host::UtcOffsetAtUtc(utc);
}

std::span<const std::uint8_t, 128> PosixDos::CommandTail() {
  return tail_;
}

std::span<const std::uint8_t> PosixDos::LeadByteTable() {
  return kLeadByteTable;
}

void PosixDos::Wait(std::uint32_t microseconds) {
  // The delay becomes a deadline counted from the clock's present time.
  machine_.WaitUntil(machine_.clock().Now() + static_cast<Nanos>(microseconds) * kMicro);
}

InterruptVector PosixDos::GetVector(std::uint8_t number) {
  return machine_.GetVector(number);
}

void PosixDos::SetVector(std::uint8_t number, InterruptVector vector) {
  machine_.SetVector(number, vector);
}

}  // namespace kvt::host
