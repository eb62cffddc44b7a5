// A small YMODEM-G receiver for the transfer benchmark: the peer for
// streaming uploads, since lrzsz's receivers cannot ask for "G". It asks
// for "G", takes block 0 (name and length), streams the data blocks with
// CRC and block-number checks, trims the file to the announced length,
// acknowledges the EOT and ends at the empty block 0 of the batch end. Any
// fault cancels the batch (no retries in streaming mode). Its own code, on
// plain descriptors, separate from the system under test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvt::bench {

class YmodemGReceiver {
 public:
  // Receives into dir from the serial device at path; returns whether a
  // whole batch arrived intact.
  static bool Run(const std::string& path, const std::string& dir) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    YmodemGReceiver rx(fd);
    bool ok = rx.Batch(dir);
    if (!ok) {
      const std::uint8_t cancel[] = {0x18, 0x18, 0x18, 0x18};
      rx.Send(cancel, sizeof cancel);
    }
    tcdrain(fd);
    close(fd);
    return ok;
  }

 private:
  static constexpr std::uint8_t kSoh = 0x01, kStx = 0x02, kEot = 0x04, kAck = 0x06;
  static constexpr int kTimeoutMs = 10000;

  explicit YmodemGReceiver(int fd) : fd_(fd) {}

  void Send(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
      ssize_t w = write(fd_, data, n);
      if (w <= 0) return;
      data += w;
      n -= static_cast<std::size_t>(w);
    }
  }
  void SendByte(std::uint8_t b) { Send(&b, 1); }

  // The next received byte, or -1 after the inactivity limit.
  int Next() {
    if (pos_ == len_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, kTimeoutMs) <= 0) return -1;
      ssize_t n = read(fd_, buf_, sizeof buf_);
      if (n <= 0) return -1;
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
    }
    return buf_[pos_++];
  }

  static std::uint16_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
      crc ^= static_cast<std::uint16_t>(p[i] << 8);
      for (int bit = 0; bit < 8; ++bit) {
        crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                  : static_cast<std::uint16_t>(crc << 1);
      }
    }
    return crc;
  }

  // One block after its first byte (SOH or STX) into block_; false on a
  // timeout, a bad number or a bad CRC.
  bool Block(int first, std::uint8_t number) {
    std::size_t size = first == kStx ? 1024 : 128;
    block_.resize(size + 4);
    for (std::size_t i = 0; i < size + 4; ++i) {
      int b = Next();
      if (b < 0) return false;
      block_[i] = static_cast<std::uint8_t>(b);
    }
    if (block_[0] != number || block_[1] != static_cast<std::uint8_t>(~number)) return false;
    std::uint16_t sent = static_cast<std::uint16_t>(block_[size + 2] << 8 | block_[size + 3]);
    data_size_ = size;
    return Crc(block_.data() + 2, size) == sent;
  }

  bool Batch(const std::string& dir) {
    for (;;) {
      SendByte('G');
      int first = Next();
      if ((first != kSoh && first != kStx) || !Block(first, 0)) return false;
      const char* name = reinterpret_cast<const char*>(block_.data() + 2);
      if (name[0] == 0) return true;  // the empty block 0 ends the batch
      std::string file = dir + "/" + name;
      long long length = std::atoll(name + std::string(name).size() + 1);
      if (!File(file, length)) return false;
    }
  }

  bool File(const std::string& path, long long length) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    SendByte('G');
    long long left = length;
    for (std::uint8_t number = 1;; ++number) {
      int first = Next();
      if (first == kEot) break;
      if ((first != kSoh && first != kStx) || !Block(first, number)) {
        std::fclose(out);
        return false;
      }
      long long take = std::min<long long>(left, static_cast<long long>(data_size_));
      std::fwrite(block_.data() + 2, 1, static_cast<std::size_t>(take), out);
      left -= take;
    }
    std::fclose(out);
    SendByte(kAck);
    return left == 0;
  }

  int fd_;
  std::uint8_t buf_[65536];
  std::size_t pos_ = 0, len_ = 0;
  std::vector<std::uint8_t> block_;
  std::size_t data_size_ = 0;
};

}  // namespace kvt::bench
