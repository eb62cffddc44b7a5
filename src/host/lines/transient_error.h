// The errors after which a descriptor is worth trying again later.
#pragma once

#include <cerrno>

namespace kvt::host {

inline bool TransientError(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace kvt::host
