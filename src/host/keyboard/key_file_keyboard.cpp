#include "host/keyboard/key_file_keyboard.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "host/video/headless_screen.h"

namespace kvt::host {

KeyFileKeyboard::KeyFileKeyboard(KeyScript script, Machine& machine, const VideoMemory& video,
                                 const CellGlyphs& glyphs)
    : script_(std::move(script)),
      machine_(machine),
      video_(video),
      glyphs_(glyphs),
      now_(machine.clock().Now()) {}

std::optional<std::uint16_t> KeyFileKeyboard::PeekKey() {
  machine_.SafePoint();
  if (queue_.empty()) Advance();
  if (queue_.empty()) return std::nullopt;
  return queue_.front();
}

std::uint16_t KeyFileKeyboard::ReadKey() {
  while (!PeekKey()) machine_.Idle();
  machine_.MarkProgress();
  return queue_.Pop();
}

void KeyFileKeyboard::Advance() {
  while (next_ < script_.end()) {
    std::size_t after = next_;
    const KeyEvent e = script_.At(next_, &after);
    switch (e.kind) {
      case KeyEvent::Kind::kKeys:
        queue_.Push(e.keys);
        next_ = after;
        return;  // one key per poll
      case KeyEvent::Kind::kWait: {
        Nanos now = machine_.clock().Now();
        if (wait_until_ == kNoDeadline) wait_until_ = now + e.wait;
        if (now < wait_until_) return;
        wait_until_ = kNoDeadline;
        next_ = after;
        break;
      }
      case KeyEvent::Kind::kWaitFor:
        if (!waiting_for_text_) {
          // A new text is searched for on the screen as it is now, even
          // when a <WAITFOR> before it has just looked at that screen.
          waiting_for_text_ = true;
          wanted_ = e.text;
          text_seen_ = false;
          screen_checked_ = 0;
          next_look_ = 0;
          Look(now_);
        }
        if (!text_seen_) return;  // the machine's polls look again
        waiting_for_text_ = false;
        next_ = after;
        break;
    }
  }
}

void KeyFileKeyboard::Look(Nanos now) {
  const std::uint64_t generation = video_.generation();
  if (generation == screen_checked_ || now < next_look_) return;
  screen_checked_ = generation;
  next_look_ = now + kScreenLookInterval;
  ++screen_looks_;
  text_seen_ = DumpScreen(video_, glyphs_).find(wanted_) != std::string::npos;
}

void KeyFileKeyboard::Poll(Nanos now) {
  now_ = now;
  if (waiting_for_text_ && !text_seen_) Look(now);
}

void KeyFileKeyboard::AddWaits(WaitSet& set) {
  set.WakeAt(wait_until_);
  // A change not looked at yet is looked at when its frame comes.
  if (waiting_for_text_ && !text_seen_ && video_.generation() != screen_checked_) {
    set.WakeAt(next_look_);
  }
}

KeyFileRead ReadKeyFileText(const std::string& path, std::string& text, std::string& error,
                            Clock& clock, Nanos deadline) {
  error.clear();
  text.clear();
  int fd = path == "-" ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return KeyFileRead::kFailed;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    text.reserve(static_cast<std::size_t>(st.st_size));
  KeyFileRead outcome = KeyFileRead::kRead;
  char buffer[65536];
  for (;;) {
    if (deadline != kNoDeadline) {
      // A pipe or a terminal may have nothing yet: wait for it, up to the
      // deadline, so that a read never blocks past it.
      WaitSet set;
      set.Add(fd, POLLIN);
      set.WakeAt(deadline);
      if (clock.Wait(set) == 0) {
        if (clock.Now() < deadline) continue;
        outcome = KeyFileRead::kTimedOut;
        break;
      }
    }
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = path + ": " + std::strerror(errno);
      outcome = KeyFileRead::kFailed;
      break;
    }
  }
  if (fd != 0) close(fd);
  if (outcome != KeyFileRead::kRead) text.clear();
  return outcome;
}

}  // namespace kvt::host
