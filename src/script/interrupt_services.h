// The software interrupts a script's INT reaches. kvt runs on no PC, so
// there is no interrupt to issue: this dispatcher plays the DOS services
// (21h) and the BIOS system services (15h) on the stand-ins of the host,
// for the functions a program can use with AX, BX, CX and DX alone. Every
// function that would need a pointer into memory, or that kvt does not
// offer, fails as DOS fails an unknown function: carry set, AX 1.
//
// Offered, with what each answers (AH selects the function):
//   21h 02h  character output: DL through the terminal output engine;
//            AL = DL, as DOS leaves it.
//   21h 08h  key without echo: AL = the key (0, then the scan code on the
//            next call, for an extended key).
//   21h 2Ah  get date: AL day of the week (0 Sunday), CX year, DH month,
//            DL day.
//   21h 2Ch  get time: CH hour, CL minute, DH second, DL hundredths.
//   21h 30h  DOS version: AL 6, AH 20 (6.20, what MS-DOS 6.2 reports),
//            BH FFh (the OEM number of Microsoft), BL and CX 0 (no user
//            serial number).
//   21h 36h  free disk space of drive DL (0 the current one, 1 A, ...):
//            AX sectors per cluster, BX free clusters, CX bytes per
//            sector, DX total clusters; AX FFFFh and nothing else changed
//            for an invalid drive. The carry flag is not used.
//   15h 86h  wait CX:DX microseconds, serving the devices meanwhile.
// The registers a function does not name keep what the caller gave them.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// The processor registers INT loads and reads back.
struct CpuRegisters {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  bool carry = false;
};

enum class SoftwareInterrupt : std::uint8_t {
  kDos = 0x21,
  kBiosSystem = 0x15,
};

// Issues the interrupt on the registers and leaves its results in them.
// The carry flag is cleared on entry, so it comes back set only when the
// service failed.
void CallInterrupt(System& sys, SoftwareInterrupt number, CpuRegisters& regs);

}  // namespace kvt
