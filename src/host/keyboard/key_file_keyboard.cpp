#include "host/keyboard/key_file_keyboard.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "host/video/headless_screen.h"

namespace kvt::host {

KeyFileKeyboard::KeyFileKeyboard(std::vector<KeyEvent> events, Machine& machine,
                                 const VideoMemory& video, const CellGlyphs& glyphs)
    : events_(std::move(events)), machine_(machine), video_(video), glyphs_(glyphs) {}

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
  while (next_ < events_.size()) {
    const KeyEvent& e = events_[next_];
    switch (e.kind) {
      case KeyEvent::Kind::kKeys:
        queue_.Push(e.keys);
        ++next_;
        return;  // one key per poll
      case KeyEvent::Kind::kWait: {
        Nanos now = machine_.clock().Now();
        if (wait_until_ == kNoDeadline) wait_until_ = now + e.wait;
        if (now < wait_until_) return;
        wait_until_ = kNoDeadline;
        ++next_;
        break;
      }
      case KeyEvent::Kind::kWaitFor:
        if (!OnScreen(e.text)) return;
        screen_checked_ = 0;  // a following <WAITFOR> looks at this screen too
        ++next_;
        break;
    }
  }
}

bool KeyFileKeyboard::OnScreen(const std::string& text) {
  // The screen is converted again only when it changed since the last look.
  if (screen_checked_ == video_.generation()) return false;
  screen_checked_ = video_.generation();
  return DumpScreen(video_, glyphs_).find(text) != std::string::npos;
}

void KeyFileKeyboard::AddWaits(WaitSet& set) {
  set.WakeAt(wait_until_);
}

bool ReadKeyFileText(const std::string& path, std::string& text, std::string& error) {
  error.clear();
  int fd = path == "-" ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  text.clear();
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0) error = path + ": " + std::strerror(errno);
      break;
    }
  }
  if (fd != 0) close(fd);
  return error.empty();
}

}  // namespace kvt::host
