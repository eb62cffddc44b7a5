// Start-up: the screen and the banner, the program name from the command
// tail, the three start-up files (the program, "ED12", "KVTI") read
// through file slot 0, then the serial driver installed and the UART
// programmed with what the files chose. The terminal loop comes next.
#pragma once

namespace kvt {

struct System;

inline constexpr const char* kBanner =
    "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)";

// Returns false only when the chosen port's line could not be opened
// (sys.host.port_opener.error() says why); nothing of the driver is
// installed then, and the caller ends the program.
bool Startup(System& sys);

}  // namespace kvt
