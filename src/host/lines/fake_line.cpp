/*
 * Plays timed bytes to the reader and records what is done to the line, stamped with the fake
 * clock's time. Arrive fills one time-ordered queue; Read takes what is due from its front, and
 * WakeAt gives the front's time as the next deadline. A closed or released line stops all three of
 * Read, Write and WakeAt, while the setters still record.
 */
#include "host/lines/fake_line.h"

#include <algorithm>
#include <utility>

namespace kvt::host {

void FakeLine::Arrive(Nanos at, std::span<const std::uint8_t> bytes) {
  // Later scripts may go back in time; keep the queue ordered, and bytes of
  // one time in the order given.
  auto pos = std::upper_bound(arrivals_.begin(), arrivals_.end(), at,
                              [](Nanos t, const Arrival& a) { return t < a.at; });
  // Kept as an index because each insert into a deque invalidates its iterators. With times 5, 5,
  // 9 queued, new bytes for 5 go in from index 2.
  std::size_t index = static_cast<std::size_t>(pos - arrivals_.begin());
  for (std::uint8_t b : bytes) {
    arrivals_.insert(arrivals_.begin() + static_cast<std::ptrdiff_t>(index++), Arrival{at, b});
  }
}

void FakeLine::Arrive(Nanos at, std::string_view text) {
  Arrive(at, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size()));
}

std::string FakeLine::SentText() const {
  std::string text;
  text.reserve(sent_.size());
  for (const SentByte& s : sent_) text.push_back(static_cast<char>(s.byte));
  return text;
}

std::size_t FakeLine::Read(std::span<std::uint8_t> buffer) {
  if (closed_ || released_) return 0;
  Nanos now = clock_.Peek();
  std::size_t n = 0;
  while (n < buffer.size() && !arrivals_.empty() && arrivals_.front().at <= now) {
    buffer[n++] = arrivals_.front().byte;
    arrivals_.pop_front();
  }
  return n;
}

std::size_t FakeLine::Write(std::span<const std::uint8_t> data) {
  if (closed_ || released_) return 0;
  std::size_t n = std::min(data.size(), write_room_);
  // The maximum means no limit, so it is not used up. Room 3 offered 5 bytes takes 3 and leaves 0.
  if (write_room_ != std::numeric_limits<std::size_t>::max()) write_room_ -= n;
  Nanos now = clock_.Peek();
  for (std::size_t i = 0; i < n; ++i) sent_.push_back(SentByte{now, data[i]});
  return n;
}

void FakeLine::SetFormat(const LineFormat& format) {
  format_ = format;
  Event e{clock_.Peek(), Event::Kind::kFormat, format};
  events_.push_back(e);
}

void FakeLine::SetModemControl(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
  Event e{clock_.Peek(), Event::Kind::kModemControl, format_};
  e.dtr = dtr;
  e.rts = rts;
  events_.push_back(e);
}

void FakeLine::SetBreak(bool on) {
  break_ = on;
  Event e{clock_.Peek(), Event::Kind::kBreak, format_};
  e.on = on;
  events_.push_back(e);
}

void FakeLine::Release() {
  // A closed line does not become released, but the call is still counted and recorded.
  released_ = !closed_;
  ++releases_;
  events_.push_back(Event{clock_.Peek(), Event::Kind::kRelease, format_});
}

bool FakeLine::Reacquire() {
  ++reacquires_;
  Event e{clock_.Peek(), Event::Kind::kReacquire, format_};
  released_ = false;
  if (!reacquire_failure_.empty()) {
    // The exchange empties the reason, so one request fails one call; the line stays closed
    // afterwards.
    Close(std::exchange(reacquire_failure_, std::string()));
  }
  e.on = !closed_;
  events_.push_back(e);
  return !closed_;
}

Nanos FakeLine::WakeAt() const {
  if (closed_ || released_ || arrivals_.empty()) return kNoDeadline;
  // May lie in the past when due bytes are still unread.
  return arrivals_.front().at;
}

}  // namespace kvt::host
