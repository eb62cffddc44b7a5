/*
 * Answers a small set of DOS and BIOS calls on a register image. CallInterrupt picks the
 * interrupt, then the function number in AH picks a helper, which takes its inputs from the
 * registers and writes its results over them. Registers a helper does not set keep the caller's
 * values.
 */
#include "script/interrupt_services.h"

#include "console/dos_console.h"
#include "console/terminal_output.h"
#include "host/dos/dos_services.h"
#include "system/system.h"

namespace kvt {

namespace {

// The version MS-DOS 6.2 reports, and the OEM number of Microsoft.
constexpr std::uint8_t kDosMajor = 6;
// DOS counts the minor version in hundredths, so 6.2 is 6 and 20.
constexpr std::uint8_t kDosMinor = 20;
constexpr std::uint8_t kMicrosoftOem = 0xFF;
// What 36h leaves in AX for a drive that does not exist.
constexpr std::uint16_t kInvalidDrive = 0xFFFF;

std::uint8_t High(std::uint16_t word) {
  return static_cast<std::uint8_t>(word >> 8);
}
std::uint8_t Low(std::uint16_t word) {
  return static_cast<std::uint8_t>(word & 0xFF);
}
std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
  return static_cast<std::uint16_t>(high << 8 | low);
}
// AH survives: 0x0841 with low byte 0x0D becomes 0x080D.
void SetLow(std::uint16_t& word, std::uint8_t low) {
  word = Word(High(word), low);
}

void Unknown(CpuRegisters& regs) {
  regs.ax = host::kDosInvalidFunction;
  regs.carry = true;
}

void CharacterOutput(System& sys, CpuRegisters& regs) {
  TerminalOutput(sys, Low(regs.dx));
  SetLow(regs.ax, Low(regs.dx));
}

void KeyWithoutEcho(System& sys, CpuRegisters& regs) {
  SetLow(regs.ax, DosReadKeyNoEcho(sys));
}

// Month and day share DX: 25 December gives 0x0C19.
void GetDate(System& sys, CpuRegisters& regs) {
  const host::DosDate date = sys.host.dos.Date();
  SetLow(regs.ax, date.weekday);
  regs.cx = date.year;
  regs.dx = Word(date.month, date.day);
}

void GetTime(System& sys, CpuRegisters& regs) {
  const host::DosTime time = sys.host.dos.Time();
  regs.cx = Word(time.hour, time.minute);
  regs.dx = Word(time.second, time.hundredths);
}

// The major number goes in the low byte, so AX becomes 0x1406.
void Version(CpuRegisters& regs) {
  regs.ax = Word(kDosMinor, kDosMajor);
  regs.bx = Word(kMicrosoftOem, 0);
  regs.cx = 0;
}

void FreeSpace(System& sys, CpuRegisters& regs) {
  const host::DosResult<host::DiskSpace> space = sys.host.dos.FreeSpace(Low(regs.dx));
  if (!space.ok()) {
    // Carry stays clear here, so AX alone tells the caller of the failure.
    regs.ax = kInvalidDrive;
    return;
  }
  regs.ax = space.value.sectors_per_cluster;
  regs.bx = space.value.free_clusters;
  regs.cx = space.value.bytes_per_sector;
  regs.dx = space.value.total_clusters;
}

void DosCall(System& sys, CpuRegisters& regs) {
  switch (High(regs.ax)) {
    case 0x02:
      return CharacterOutput(sys, regs);
    case 0x08:
      return KeyWithoutEcho(sys, regs);
    case 0x2A:
      return GetDate(sys, regs);
    case 0x2C:
      return GetTime(sys, regs);
    case 0x30:
      return Version(regs);
    case 0x36:
      return FreeSpace(sys, regs);
    default:
      return Unknown(regs);
  }
}

void BiosSystemCall(System& sys, CpuRegisters& regs) {
  switch (High(regs.ax)) {
    case 0x86:
      // CX is the high half of the microseconds: 0x000F and 0x4240 make 1,000,000. Widening before
      // the shift keeps a large CX from overflowing a signed int.
      sys.host.dos.Wait(static_cast<std::uint32_t>(regs.cx) << 16 | regs.dx);
      return;
    default:
      return Unknown(regs);
  }
}

}  // namespace

void CallInterrupt(System& sys, SoftwareInterrupt number, CpuRegisters& regs) {
  // Cleared first, so that carry afterwards is set only by Unknown.
  regs.carry = false;
  switch (number) {
    case SoftwareInterrupt::kDos:
      return DosCall(sys, regs);
    case SoftwareInterrupt::kBiosSystem:
      return BiosSystemCall(sys, regs);
  }
  Unknown(regs);
}

}  // namespace kvt
