// A TCP listener on 127.0.0.1 for the tcp: line tests: the test accepts the
// line's connection and plays the device server on it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <string>

#include "host/lines/unique_fd.h"

namespace kvt::host::testing {

class TcpListener {
 public:
  TcpListener() {
    socket_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(socket_.get(), 4) != 0 ||
        getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      socket_.Reset();
      return;
    }
    port_ = ntohs(address.sin_port);
  }

  bool valid() const { return socket_.valid(); }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The next connection, non-blocking; invalid if none came in time.
  UniqueFd Accept(int timeout_ms = 20'000) {
    pollfd ready{socket_.get(), POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) != 1) return UniqueFd();
    return UniqueFd(accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  }

  // Closes the listener, leaving a port where nobody listens.
  void Close() { socket_.Reset(); }

 private:
  UniqueFd socket_;
  int port_ = 0;
};

}  // namespace kvt::host::testing
