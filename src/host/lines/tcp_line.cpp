#include "host/lines/tcp_line.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace kvt::host {

namespace {

struct HostPort {
  std::string host;
  std::string port;
};

// Splits at the last colon; brackets around the host are removed. Returns
// false when either part is missing.
bool SplitAddress(const std::string& address, HostPort& result) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = address.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  result = HostPort{host, address.substr(colon + 1)};
  return !result.host.empty() && !result.port.empty();
}

struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    if (first != nullptr) freeaddrinfo(first);
  }
};

// One connection attempt, waiting at most timeout_ms. Returns the connected
// socket, or an invalid one with errno set.
UniqueFd Connect(const addrinfo& address, int timeout_ms) {
  UniqueFd socket_fd(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              address.ai_protocol));
  if (!socket_fd.valid()) return socket_fd;
  if (::connect(socket_fd.get(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return UniqueFd();
    pollfd wait{socket_fd.get(), POLLOUT, 0};
    int ready = 0;
    do {
      ready = poll(&wait, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      errno = ETIMEDOUT;
      return UniqueFd();
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (ready < 0 || getsockopt(socket_fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
      return UniqueFd();
    }
    if (error != 0) {
      errno = error;
      return UniqueFd();
    }
  }
  // Keystrokes go out as typed, not gathered into segments.
  int on = 1;
  setsockopt(socket_fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return socket_fd;
}

// A port in digits must name a real port: the resolver would take 99999
// modulo 65536 and connect somewhere else.
bool PortInRange(const std::string& port) {
  if (port.find_first_not_of("0123456789") != std::string::npos) return true;  // a service name
  if (port.size() > 5) return false;
  unsigned long number = std::stoul(port);
  return number >= 1 && number <= 65535;
}

}  // namespace

OpenResult TcpLine::Open(const std::string& address, const std::string& spec,
                         int connect_timeout_ms) {
  HostPort target;
  if (!SplitAddress(address, target)) return OpenResult::Failure(spec, "expected tcp:HOST:PORT");
  if (!PortInRange(target.port)) return OpenResult::Failure(spec, "port out of range");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  AddressList addresses;
  int lookup = getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &addresses.first);
  if (lookup != 0) {
    const char* reason = lookup == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(lookup);
    return OpenResult::Failure(spec, reason);
  }
  int last_error = ECONNREFUSED;
  for (addrinfo* entry = addresses.first; entry != nullptr; entry = entry->ai_next) {
    UniqueFd socket_fd = Connect(*entry, connect_timeout_ms);
    if (socket_fd.valid()) {
      return OpenResult{std::unique_ptr<Line>(new TcpLine(std::move(socket_fd), spec)), {}};
    }
    last_error = errno;
  }
  return OpenResult::Failure(spec, std::strerror(last_error));
}

TcpLine::TcpLine(UniqueFd socket, std::string spec) : FdLine(std::move(socket), std::move(spec)) {}

ssize_t TcpLine::WriteSome(const std::uint8_t* data, std::size_t size) {
  // A peer that has gone gives EPIPE here rather than a SIGPIPE.
  return ::send(fd(), data, size, MSG_NOSIGNAL);
}

}  // namespace kvt::host
