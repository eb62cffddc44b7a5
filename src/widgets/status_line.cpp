#include "widgets/status_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "host/lines/line.h"
#include "host/uart/uart.h"
#include "serial/line_settings.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr std::string_view kSeparator = " | ";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …, one column
constexpr std::string_view kMenuHint = "F1 menu";

// Characters a terminal draws two columns wide (the East Asian wide and
// fullwidth blocks), so a name with Japanese in it is fitted by its width.
struct CodeRange {
  char32_t first;
  char32_t last;
};
constexpr CodeRange kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

bool IsWide(char32_t c) {
  for (const CodeRange& range : kWide) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

// The first character of text from outside the system (a line spec, a path, a
// reason) as it is shown: a valid UTF-8 sequence of a printable character
// stands for itself; a control character, or a byte that starts no valid
// sequence, is shown as one "?".
struct ShownCharacter {
  std::size_t length;  // bytes of text it stands for
  bool replaced;       // shown as "?"
  int columns;
};

ShownCharacter ReadCharacter(std::string_view text) {
  constexpr ShownCharacter kReplaced{.length = 1, .replaced = true, .columns = 1};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    if (lead < 0x20 || lead == 0x7F) return kReplaced;
    return {.length = 1, .replaced = false, .columns = 1};
  }
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;  // the smallest value a sequence of that length may carry
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07u, least = 0x10000;
  } else {
    return kReplaced;
  }
  if (text.size() < length) return kReplaced;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return kReplaced;
    c = (c << 6) | (b & 0x3Fu);
  }
  const bool control = c < 0xA0;  // the C1 controls
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || control) return kReplaced;
  return {.length = length, .replaced = false, .columns = IsWide(c) ? 2 : 1};
}

int Columns(std::string_view text) {
  int columns = 0;
  while (!text.empty()) {
    const ShownCharacter ch = ReadCharacter(text);
    columns += ch.columns;
    text.remove_prefix(ch.length);
  }
  return columns;
}

// Text built in a fixed buffer; what does not fit is left off.
class TextBuilder {
 public:
  explicit TextBuilder(std::span<char> out) : out_(out) {}

  // Text of the system's own, each byte a column.
  void Put(std::string_view text) { PutBytes(text, static_cast<int>(text.size())); }
  // Text from outside, shown as ReadCharacter says, up to max_columns of it.
  void PutOutside(std::string_view text, int max_columns) {
    int used = 0;
    while (!text.empty()) {
      const ShownCharacter ch = ReadCharacter(text);
      if (used + ch.columns > max_columns || size_ + ch.length > out_.size()) break;
      if (ch.replaced) {
        out_[size_] = '?';
      } else {
        std::memcpy(out_.data() + size_, text.data(), ch.length);
      }
      size_ += ch.length;
      used += ch.columns;
      text.remove_prefix(ch.length);
    }
    columns_ += used;
  }
  // Outside text cut to max_columns, an ellipsis marking the cut.
  void PutFitted(std::string_view text, int max_columns) {
    if (Columns(text) <= max_columns) {
      PutOutside(text, max_columns);
    } else if (max_columns > 0) {
      PutOutside(text, max_columns - 1);
      PutBytes(kEllipsis, 1);
    }
  }

  std::size_t size() const { return size_; }
  int columns() const { return columns_; }
  std::string_view text() const { return {out_.data(), size_}; }

 private:
  void PutBytes(std::string_view bytes, int columns) {
    if (size_ + bytes.size() > out_.size()) return;
    std::memcpy(out_.data() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    columns_ += columns;
  }

  std::span<char> out_;
  std::size_t size_ = 0;
  int columns_ = 0;
};

// The line spec and, when the user needs more to reach it (a pty's
// path), that too; asked of a line once.
std::string_view LineName(StatusLineState& s, const host::Line& line) {
  if (s.named_line != &line) {
    std::string name = line.Name();
    const std::string detail = line.Detail();
    if (!detail.empty()) name += " " + detail;
    s.line_name_size = name.copy(s.line_name.data(), s.line_name.size());
    s.named_line = &line;
  }
  return {s.line_name.data(), s.line_name_size};
}

// The settings dialog's 18-character text, without its line end.
std::string_view SettingsText(const System& sys) {
  const auto& text = sys.serial.display_text;
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(kLineSettingsTextSize) && text[n] != 0 && text[n] != '\r') {
    ++n;
  }
  return {reinterpret_cast<const char*>(text.data()), n};
}

std::string_view LogState(const TerminalOptions& t) {
  if ((t.log_open & kLogFileOpen) != 0) return "log open";
  if ((t.log_open & kDownloadFileOpen) != 0) {
    return t.download_paused == 1 ? "log paused" : "log open";
  }
  return "log off";
}

std::string_view LineStateText(LineState state) {
  switch (state) {
    case LineState::kOpen:
      return "line open";
    case LineState::kClosed:
      return "line closed";
    case LineState::kPeerAbsent:
      return "other side closed";
  }
  return {};
}

static_assert(StatusLineState::kTextSize >= kMaxStatusLineColumns * 4 + 4);

// The columns the display gives the status line, within the bounds.
int StatusColumns(const System& sys) {
  return std::clamp(sys.host.status.StatusColumns(), kStatusLineColumns, kMaxStatusLineColumns);
}

// " NAME | SETTINGS | LOG | STATE | F1 menu", the name cut to what the rest
// leaves of the columns; a line whose text is not Shift-JIS has its
// encoding after the settings (" NAME | SETTINGS | utf-8 | LOG ...").
std::size_t FormatStatusLine(System& sys, const host::Line& line, std::span<char> out) {
  StatusLineState& s = sys.status_line;
  const std::string_view settings = SettingsText(sys);
  const LineEncoding encoding = sys.line_coding.encoding;
  const std::string_view encoding_name =
      encoding == LineEncoding::kShiftJis ? std::string_view() : LineEncodingName(encoding);
  const std::string_view log = LogState(sys.terminal);
  const std::string_view state = LineStateText(s.line_state);
  const std::size_t encoding_size =
      encoding_name.empty() ? 0 : kSeparator.size() + encoding_name.size();
  const int rest = static_cast<int>(kSeparator.size() * 4 + settings.size() + encoding_size +
                                    log.size() + state.size() + kMenuHint.size());
  TextBuilder text(out);
  text.Put(" ");
  text.PutFitted(LineName(s, line), StatusColumns(sys) - 1 - rest);
  text.Put(kSeparator);
  text.Put(settings);
  if (!encoding_name.empty()) {
    text.Put(kSeparator);
    text.Put(encoding_name);
  }
  for (std::string_view part : {log, state, kMenuHint}) {
    text.Put(kSeparator);
    text.Put(part);
  }
  return text.size();
}

void ShowNotice(System& sys, LineNotice notice, std::string_view text) {
  StatusLineState& s = sys.status_line;
  if (notice == LineNotice::kNone) s.message_size = 0;
  s.notice = notice;
  sys.host.status.SetNotice(text);
}

// A notice about the line, after the system's own notice when one stands,
// so the line's news does not hide, say, how a transfer ended.
void ShowLineNotice(System& sys, LineNotice notice, std::string_view text) {
  StatusLineState& s = sys.status_line;
  if (s.message_size == 0) {
    ShowNotice(sys, notice, text);
    return;
  }
  std::array<char, StatusLineState::kMessageSize * 2> buffer;
  TextBuilder joined(buffer);
  joined.Put({s.message.data(), s.message_size});
  joined.Put(kSeparator);
  joined.Put(text);
  ShowNotice(sys, notice, joined.text());
}

// "line closed: SPEC (reason)", the reason left out when the line gives none.
void ShowClosedNotice(System& sys, const host::Line& line) {
  std::array<char, 512> buffer;
  TextBuilder text(buffer);
  text.Put("line closed: ");
  text.PutOutside(line.Name(), kStatusLineColumns);
  const std::string reason = line.ClosedReason();
  if (!reason.empty()) {
    text.Put(" (");
    text.PutOutside(reason, kStatusLineColumns);
    text.Put(")");
  }
  ShowLineNotice(sys, LineNotice::kClosed, text.text());
}

// A pty nobody holds open: where to open it, and whether a program had it.
void ShowPeerAbsentNotice(System& sys, const host::Line& line) {
  std::array<char, 512> buffer;
  TextBuilder text(buffer);
  text.PutOutside(LineName(sys.status_line, line), kStatusLineColumns);
  text.Put(sys.status_line.peer_seen ? ": other side closed; waiting for a program to open it again"
                                     : ": waiting for a program to open it");
  ShowLineNotice(sys, LineNotice::kPeerAbsent, text.text());
}

LineState StateOf(const host::Line& line, bool closed) {
  if (closed) return LineState::kClosed;
  return line.PeerAbsent() ? LineState::kPeerAbsent : LineState::kOpen;
}

}  // namespace

void RefreshStatus(System& sys) {
  if (sys.host.uart == nullptr) return;  // no port opened yet
  StatusLineState& s = sys.status_line;
  const host::Line& line = sys.host.uart->line();
  // Settings and logs change in menus and dialogs, which a key opens, or
  // by a program, which then waits: with no key and no sleep since the
  // last look nothing but the line's own state can have changed what is
  // shown, and of that only an end is looked for here.
  const std::uint64_t sleeps = sys.host.machine.idle_sleeps();
  const bool closed_now = line.Closed();
  if (s.looked && !s.key_since_look && sleeps == s.sleeps_at_look &&
      closed_now == (s.line_state == LineState::kClosed)) {
    return;
  }
  s.key_since_look = false;
  const LineState before = s.looked ? s.line_state : LineState::kOpen;
  s.looked = true;
  s.sleeps_at_look = sleeps;
  s.line_state = StateOf(line, closed_now);

  if (s.line_state != before) {
    switch (s.line_state) {
      case LineState::kClosed:
        ShowClosedNotice(sys, line);
        break;
      case LineState::kPeerAbsent:
        ShowPeerAbsentNotice(sys, line);
        break;
      case LineState::kOpen:
        if (s.notice == LineNotice::kPeerAbsent) {
          // The system's own notice, if one stood, stays.
          if (s.message_size != 0) {
            ShowNotice(sys, LineNotice::kMessage, {s.message.data(), s.message_size});
          } else {
            ShowNotice(sys, LineNotice::kNone, {});
          }
        }
        break;
    }
  }
  if (s.line_state == LineState::kOpen) s.peer_seen = true;

  std::array<char, StatusLineState::kTextSize> text;
  const std::size_t size = FormatStatusLine(sys, line, text);
  if (size == s.shown_size && std::memcmp(text.data(), s.shown.data(), size) == 0) return;
  std::memcpy(s.shown.data(), text.data(), size);
  s.shown_size = size;
  sys.host.status.SetStatusLine({s.shown.data(), size});
}

void ShowUserNotice(System& sys, std::string_view text) {
  std::array<char, 512> buffer;
  TextBuilder shown(buffer);
  shown.PutOutside(text, kMaxStatusLineColumns);
  StatusLineState& s = sys.status_line;
  s.message_size = shown.text().copy(s.message.data(), s.message.size());
  ShowNotice(sys, LineNotice::kMessage, shown.text());
}

bool LineRefusesKey(System& sys) {
  sys.status_line.key_since_look = true;
  if (sys.status_line.notice != LineNotice::kNone) ShowNotice(sys, LineNotice::kNone, {});
  if (sys.host.uart == nullptr || sys.terminal.key_send_off != 0) return false;
  return sys.host.uart->line().Closed();
}

}  // namespace kvt
