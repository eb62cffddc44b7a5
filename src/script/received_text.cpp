#include "script/received_text.h"

#include <algorithm>
#include <cstring>

#include "platform/timers.h"
#include "system/system.h"

namespace kvt {

namespace {

bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// One element of a wildcard pattern: what it matches and how many pattern
// bytes it takes.
struct Element {
  enum Kind : std::uint8_t { kByte, kAny, kDigit, kNotDigit, kEnd } kind;
  std::uint8_t byte;
  int width;
};

Element ReadElement(const std::uint8_t* pattern) {
  const std::uint8_t c = pattern[0];
  switch (c) {
    case 0:
      return {Element::kEnd, 0, 0};
    case '?':
      return {Element::kAny, 0, 1};
    case '#':
      return {Element::kDigit, 0, 1};
    case '&':
      return {Element::kNotDigit, 0, 1};
    case '\\': {
      const std::uint8_t next = pattern[1];
      // A backslash as the last byte ends the pattern there.
      if (next == 0) return {Element::kEnd, 0, 0};
      if (next == '?' || next == '&' || next == '#' || next == '\\') {
        return {Element::kByte, next, 2};
      }
      // Before any other byte the backslash stands for itself, and that
      // byte is read as the next element.
      return {Element::kByte, '\\', 1};
    }
    default:
      return {Element::kByte, c, 1};
  }
}

bool ElementMatches(const Element& e, std::uint8_t c) {
  switch (e.kind) {
    case Element::kAny:
      return true;
    case Element::kDigit:
      return IsDigit(c);
    case Element::kNotDigit:
      return !IsDigit(c);
    case Element::kByte:
      return c == e.byte;
    case Element::kEnd:
      break;
  }
  return false;
}

// Whether the wildcard pattern matches the text from its first byte; the
// text holds count bytes.
bool WildcardMatchAt(const std::uint8_t* pattern, const std::uint8_t* text, int count) {
  int t = 0;
  for (;;) {
    const Element e = ReadElement(pattern);
    if (e.kind == Element::kEnd) return true;
    if (t >= count || !ElementMatches(e, text[t])) return false;
    pattern += e.width;
    ++t;
  }
}

// Positions run up to the terminating zero, where only a pattern without
// elements is found.
bool FindWildcard(const std::uint8_t* pattern, const std::uint8_t* text, int count) {
  for (int start = 0; start <= count; ++start) {
    if (WildcardMatchAt(pattern, text + start, count - start)) return true;
  }
  return false;
}

// How many text characters a match of the pattern covers: each wildcard
// element matches exactly one.
int PatternWidth(const std::uint8_t* pattern, bool wildcards) {
  if (!wildcards) return static_cast<int>(std::strlen(reinterpret_cast<const char*>(pattern)));
  int width = 0;
  for (Element e = ReadElement(pattern); e.kind != Element::kEnd; e = ReadElement(pattern)) {
    pattern += e.width;
    ++width;
  }
  return width;
}

bool FindPlain(const std::uint8_t* pattern, const std::uint8_t* text, int count) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(pattern));
  if (length == 0) return true;
  const std::size_t size = static_cast<std::size_t>(count);
  if (length > size) return false;
  const std::uint8_t* const last = text + (size - length);
  for (const std::uint8_t* at = text; at <= last; ++at) {
    at = static_cast<const std::uint8_t*>(
        std::memchr(at, pattern[0], static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return false;
    if (std::memcmp(at, pattern, length) == 0) return true;
  }
  return false;
}

bool Find(const std::uint8_t* pattern, const std::uint8_t* text, int count, bool wildcards) {
  return wildcards ? FindWildcard(pattern, text, count) : FindPlain(pattern, text, count);
}

}  // namespace

void AppendReceived(System& sys, std::uint8_t b) {
  AppendReceivedText(sys.script.received, b);
}

void IdleTickReceived(System& sys) {
  ReceivedText& r = sys.script.received;
  // With nothing new the stopwatch decides nothing, and the next byte
  // received restarts it: the clock is not read on every quiet turn.
  if (r.new_data == 0) return;
  PollIdleStopwatch(sys);
  if (sys.platform.idle_stopwatch.state == kStopwatchExpired) {
    r.new_data = 0;
    r.settled = 1;
  }
}

void ClearReceived(System& sys) {
  ReceivedText& r = sys.script.received;
  r.count = 0;
  const std::size_t at = r.appended & (kReceivedRing - 1);
  r.text[at] = 0;
  r.text[at + kReceivedRing] = 0;
  r.new_data = 0;
  r.settled = 0;
  r.watch_char = -1;
}

bool MatchWaitString(System& sys, bool wildcards) {
  const ScriptState& s = sys.script;
  return Find(s.pattern.data(), ReceivedChars(s.received), s.received.count, wildcards);
}

void StartWaitSearch(System& sys, bool wildcards) {
  ScriptState& s = sys.script;
  s.wait.searched = s.received.appended - s.received.count;
  s.wait.width = static_cast<std::uint16_t>(PatternWidth(s.pattern.data(), wildcards));
}

bool ContinueWaitSearch(System& sys, bool wildcards) {
  ScriptState& s = sys.script;
  const ReceivedText& r = s.received;
  WaitProgress& w = s.wait;
  // After a clear the count since may exceed the text; then the whole text
  // is searched.
  const std::uint32_t fresh = r.appended - w.searched;
  w.searched = r.appended;
  const int width = w.width;
  if (width == 0) return true;
  const std::uint8_t* pattern = s.pattern.data();
  const std::uint8_t last = pattern[width - 1];
  const int count = r.count;
  const std::uint8_t* const chars = ReceivedChars(r);
  // A match not seen before ends in one of the fresh characters.
  int end = width - 1;
  if (fresh < static_cast<std::uint32_t>(count))
    end = std::max(end, count - static_cast<int>(fresh));
  for (; end < count; ++end) {
    const std::uint8_t* at = chars + (end - width + 1);
    if (wildcards) {
      if (WildcardMatchAt(pattern, at, width)) return true;
    } else if (chars[end] == last && std::memcmp(at, pattern, width) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace kvt
