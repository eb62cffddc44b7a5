// DOS error codes for host failures: what a DOS call would have answered
// for the errno a host call left.
#pragma once

#include <cstdint>

namespace kvt::host {

// parent_missing: a directory on the way to the name does not exist, which
// DOS reports as a missing path (3) rather than a missing file (2).
std::uint16_t DosCodeFromErrno(int error, bool parent_missing);

}  // namespace kvt::host
