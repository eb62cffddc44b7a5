// The tcp: line: a raw TCP client, as serial device servers offer. The
// connection is made when the line is opened, waiting a bounded time; a
// peer that closes or resets it closes the line. No wire.
#pragma once

#include <string>

#include "host/lines/fd_line.h"
#include "host/lines/open_result.h"

namespace kvt::host {

class TcpLine final : public FdLine {
 public:
  static constexpr int kConnectTimeoutMs = 10'000;

  // address: "HOST:PORT", an IPv6 host in brackets ("[::1]:23"); spec: the
  // whole line spec, for messages.
  static OpenResult Open(const std::string& address, const std::string& spec,
                         int connect_timeout_ms = kConnectTimeoutMs);

 private:
  TcpLine(UniqueFd socket, std::string spec);
  ssize_t WriteSome(const std::uint8_t* data, std::size_t size) override;
  std::string EndedReason() const override { return "connection closed by the peer"; }
};

}  // namespace kvt::host
