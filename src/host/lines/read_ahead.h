// Reading a line's descriptor ahead of the system, on a thread of its own:
// the system's own flow of control takes what arrived from memory, without
// a system call per piece, and the kernel's work for the read (a pty's line
// discipline copies at most 4 KiB a call) runs beside it. The bytes keep
// their order and nothing is dropped: when the buffer is full the thread
// waits until the system has taken some. The emulated machine stays single
// threaded; only this buffer is shared.
//
// A system that sleeps until input comes may wait on the descriptor itself
// (DirectFd) and read it in Take when nothing is buffered: the answer it
// waits for then costs one wake-up, its own, not the thread's and then its
// own. One read at a time, by either side, keeps the bytes in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "host/lines/unique_fd.h"

namespace kvt::host {

class ReadAhead {
 public:
  static constexpr std::size_t kSize = std::size_t{256} << 10;

  // Starts reading fd, which must stay open while this lives; the thread
  // takes no signals. With a slave path, fd is the master of a pty whose
  // slave programs open and close: a hang-up there means nobody is on the
  // far side for now (PeerAbsent), not the end, and the thread waits for
  // the next open of that path.
  explicit ReadAhead(int fd, const std::string& slave_path = {});
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Copies what has arrived, oldest first; 0 when nothing has. Never waits.
  // With nothing buffered it reads the descriptor itself (see DirectFd).
  std::size_t Take(std::span<std::uint8_t> out);
  // The far side is gone (end of file, a hung-up pty, a reset connection)
  // and every byte before that was taken.
  bool Ended() const;
  // What ended the reading: 0 for an end of file, else the errno of the
  // failed read. Meaningful once Ended().
  int EndError() const { return end_error_.load(std::memory_order_acquire); }
  // The pty's slave is held by no program (a master read with a slave path
  // only); the signal is raised when this changes.
  bool PeerAbsent() const { return peer_absent_.load(std::memory_order_acquire); }
  // Bytes wait to be taken, or the end has come: what WaitFd announces,
  // read from the buffer itself.
  bool Pending() const;
  // Readable while bytes wait to be taken or the end has come; Take empties
  // it when it finds nothing.
  int WaitFd() const { return ready_.get(); }
  // The descriptor, for a wait that Take then reads directly; -1 while the
  // far side is absent, once it ended, and since a direct read met an end
  // or a hang-up that the thread has not yet read past.
  int DirectFd() const;

 private:
  void Run();
  // The pty's slave was hung up: waits until a program holds it again.
  // False when told to stop.
  bool WaitForPeer();
  // Waits until the buffer has room; false when told to stop.
  bool WaitForRoom();
  void Signal() const;
  // Take's own read, with nothing buffered at head: what it read into out.
  std::size_t TakeDirect(std::span<std::uint8_t> out, std::size_t head);
  // Who reads the descriptor now: the thread or Take, never both.
  bool BeginRead();
  void EndRead() { reading_.store(false, std::memory_order_release); }

  int fd_;
  UniqueFd ready_;  // eventfd: data or the end is there
  UniqueFd stop_;   // eventfd: the thread is to end
  UniqueFd opens_;  // inotify on the pty's slave path, or none
  std::unique_ptr<std::uint8_t[]> data_;
  // Free-running positions: the system advances head_, the thread tail_.
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
  std::atomic<bool> ended_{false};
  std::atomic<int> end_error_{0};
  std::atomic<bool> peer_absent_{false};
  std::atomic<bool> waiting_for_room_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> reading_{false};
  // A direct read's error, which a later read may no longer show (a reset
  // connection reads as an end of file after it).
  std::atomic<int> direct_error_{0};
  // The system's side only: direct reads stopped at this tail, after one
  // met an end or a hang-up, which stays readable; the thread's verdict is
  // waited for on WaitFd, and they resume once the thread has read on.
  bool direct_off_ = false;
  std::size_t direct_off_tail_ = 0;
  std::mutex mutex_;
  std::condition_variable room_;
  std::thread thread_;
};

}  // namespace kvt::host
