#include "host/lines/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace kvt::host {
namespace {

// A pipe whose read end the reader reads, non-blocking as the lines are.
struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    read_end = UniqueFd(fds[0]);
    write_end = UniqueFd(fds[1]);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  }
  void Write(const std::string& text) const {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(write_end.get(), text.data() + done, text.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
  }
  UniqueFd read_end;
  UniqueFd write_end;
};

bool Signalled(const ReadAhead& ahead, int timeout_ms) {
  pollfd fd{ahead.WaitFd(), POLLIN, 0};
  return poll(&fd, 1, timeout_ms) == 1;
}

// Takes until want bytes came, waiting on the reader's signal between.
std::string TakeAll(ReadAhead& ahead, std::size_t want) {
  std::string got;
  std::vector<std::uint8_t> buffer(1000);
  while (got.size() < want) {
    std::size_t n = ahead.Take(buffer);
    got.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    if (n == 0 && !Signalled(ahead, 10'000)) break;
  }
  return got;
}

std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

TEST(ReadAhead, BytesComeInOrderAndTheSignalGoesQuietOnceAllAreTaken) {
  Pipe pipe;
  ReadAhead ahead(pipe.read_end.get());
  std::uint8_t buffer[16];
  EXPECT_EQ(ahead.Take(buffer), 0u);
  EXPECT_FALSE(Signalled(ahead, 0));
  pipe.Write("first ");
  pipe.Write("second");
  EXPECT_EQ(TakeAll(ahead, 12), "first second");
  // The reader announces what it published after publishing it, so its
  // last announcement may come after the bytes were taken: a Take that
  // finds nothing then quiets it.
  bool quiet = false;
  for (int look = 0; look < 100 && !quiet; ++look) {
    EXPECT_EQ(ahead.Take(buffer), 0u);
    quiet = !Signalled(ahead, 10);
  }
  EXPECT_TRUE(quiet);
  EXPECT_FALSE(ahead.Ended());
}

// More than the buffer holds, while nobody takes: the reader waits for room
// and nothing is lost.
TEST(ReadAhead, AFullBufferHoldsTheReaderBackWithoutLoss) {
  Pipe pipe;
  ReadAhead ahead(pipe.read_end.get());
  const std::string text = Pattern(ReadAhead::kSize * 2 + 12345);
  std::string got;
  std::thread writer([&] { pipe.Write(text); });
  got = TakeAll(ahead, text.size());
  writer.join();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
}

// The idle wait sleeps on the descriptor too, and Take then reads it itself
// while the thread may be reading it as well: bytes written in small pieces
// with pauses between, so that both win often, still come whole and in
// order.
TEST(ReadAhead, AWaiterThatReadsTheDescriptorItselfKeepsTheOrder) {
  Pipe pipe;
  ReadAhead ahead(pipe.read_end.get());
  EXPECT_EQ(ahead.DirectFd(), pipe.read_end.get());
  const std::string text = Pattern(300'000);
  std::thread writer([&] {
    std::size_t at = 0;
    for (std::size_t piece = 1; at < text.size(); piece = piece % 97 + 1) {
      const std::size_t n = std::min(piece, text.size() - at);
      pipe.Write(text.substr(at, n));
      at += n;
      if (piece % 5 == 0) std::this_thread::yield();
    }
  });
  std::string got;
  std::vector<std::uint8_t> buffer(4096);
  while (got.size() < text.size()) {
    const std::size_t n = ahead.Take(buffer);
    got.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    if (n != 0) continue;
    pollfd fds[2] = {{ahead.WaitFd(), POLLIN, 0}, {ahead.DirectFd(), POLLIN, 0}};
    if (poll(fds, 2, 10'000) == 0) break;
  }
  writer.join();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
}

TEST(ReadAhead, TheEndComesAfterTheLastByte) {
  Pipe pipe;
  ReadAhead ahead(pipe.read_end.get());
  pipe.Write("bye");
  pipe.write_end.Reset();
  ASSERT_TRUE(Signalled(ahead, 10'000));
  EXPECT_EQ(TakeAll(ahead, 3), "bye");
  for (int i = 0; i < 100 && !ahead.Ended(); ++i) Signalled(ahead, 100);
  EXPECT_TRUE(ahead.Ended());
  std::uint8_t buffer[4];
  EXPECT_EQ(ahead.Take(buffer), 0u);
  EXPECT_TRUE(Signalled(ahead, 0));  // the end stays announced
  // The descriptor, readable for ever now, is no longer waited on.
  EXPECT_EQ(ahead.DirectFd(), -1);
}

// A direct read that meets the end leaves the verdict to the thread, and the
// wait on the descriptor stops at once rather than waking on it again.
TEST(ReadAhead, AnEndMetByADirectReadIsToldOnce) {
  for (int round = 0; round < 20; ++round) {
    Pipe pipe;
    ReadAhead ahead(pipe.read_end.get());
    pipe.write_end.Reset();
    std::uint8_t buffer[8];
    int wakes = 0;
    while (!ahead.Ended() && wakes < 1000) {
      EXPECT_EQ(ahead.Take(buffer), 0u);
      pollfd fds[2] = {{ahead.WaitFd(), POLLIN, 0}, {ahead.DirectFd(), POLLIN, 0}};
      if (poll(fds, 2, 10'000) == 0) break;
      ++wakes;
    }
    EXPECT_TRUE(ahead.Ended());
    EXPECT_EQ(ahead.EndError(), 0);
    EXPECT_LT(wakes, 50);
  }
}

// Destroyed while its reader waits for input, and once it has filled the
// buffer and waits for room.
TEST(ReadAhead, EndsPromptlyWhateverItsReaderWaitsFor) {
  Pipe idle;
  { ReadAhead ahead(idle.read_end.get()); }
  Pipe full;
  ReadAhead ahead(full.read_end.get());
  full.Write(Pattern(ReadAhead::kSize + 1000));  // the rest fits in the pipe
  std::uint8_t one[1];
  while (ahead.Take(one) == 0) Signalled(ahead, 100);
}

}  // namespace
}  // namespace kvt::host
