// A tmux server of a test's own with one pane of a given size running a
// command, and what the pane shows: text of every row (a row under an 80x25
// screen included), per column the text, the 16-colour SGR colours and
// reverse video, and the cursor. Real time: tmux is a real program, so
// checks poll until they hold.
#pragma once

#include <locale.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kvt::test {

inline std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline bool HaveTmux() {
  return RunCommand("command -v tmux").find("tmux") != std::string::npos;
}

// Polls until the condition holds, for up to ten seconds.
inline bool Eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// One column of a captured pane line: its text and colours (-1 default,
// 0 to 15 the 16 colours, 16 to 255 the indexed ones), and reverse video.
struct PaneCell {
  std::string text;
  int fg = -1;
  int bg = -1;
  bool reverse = false;
  bool operator==(const PaneCell&) const = default;
};

struct PaneCursor {
  int x = 0;
  int y = 0;
  bool visible = false;
  bool operator==(const PaneCursor&) const = default;
};

inline int CharacterWidth(char32_t c) {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  locale_t old = uselocale(utf8);
  const int w = wcwidth(static_cast<wchar_t>(c));
  uselocale(old);
  return w < 1 ? 1 : w;
}

// Lays a line of "capture-pane -p -e" out as columns, following its SGR
// sequences.
inline std::vector<PaneCell> PaneColumns(const std::string& line) {
  std::vector<PaneCell> cells;
  int fg = -1, bg = -1;
  bool reverse = false;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      const std::size_t end = line.find('m', i + 2);
      if (end == std::string::npos) break;
      std::vector<int> params;
      std::stringstream ps(line.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(ps, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
      if (params.empty()) params.push_back(0);
      for (std::size_t k = 0; k < params.size(); ++k) {
        const int p = params[k];
        if (p == 0) {
          fg = bg = -1;
          reverse = false;
        }
        if (p == 7) reverse = true;
        if (p == 27) reverse = false;
        if (p >= 30 && p <= 37) fg = p - 30;
        if (p >= 90 && p <= 97) fg = p - 90 + 8;
        if (p == 39) fg = -1;
        if (p >= 40 && p <= 47) bg = p - 40;
        if (p >= 100 && p <= 107) bg = p - 100 + 8;
        if (p == 49) bg = -1;
        if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
          (p == 38 ? fg : bg) = params[k + 2];
          k += 2;
        }
      }
      i = end + 1;
      continue;
    }
    const auto b = static_cast<unsigned char>(line[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < line.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    cells.push_back(PaneCell{line.substr(i, n), fg, bg, reverse});
    if (CharacterWidth(c) == 2) cells.push_back(PaneCell{"", fg, bg, reverse});
    i += static_cast<std::size_t>(n);
  }
  return cells;
}

class TmuxPane {
 public:
  // The pane is columns x rows. With the alternate screen off (the
  // default here), what a program drew stays in the pane after it ends;
  // with it on, the pane behaves as a user's terminal does.
  TmuxPane(const std::string& command, const std::string& config_path, int columns = 80,
           int rows = 25, bool alternate_screen = false)
      : rows_(rows) {
    static int serial = 0;
    socket_ = "kvt-pane-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    std::ofstream(config_path) << "set -g alternate-screen " << (alternate_screen ? "on" : "off")
                               << "\n";
    config_ = config_path;
    Run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
        Quote(command));
  }
  ~TmuxPane() { Run("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::string Run(const std::string& args) const {
    return RunCommand("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f " + Quote(config_) +
                      " " + args + " 2>/dev/null");
  }
  // Keys by tmux's names (F1, Escape, Up, Enter) or literal text.
  void Keys(const std::string& keys) const { Run("send-keys " + keys); }
  void Text(const std::string& text) const { Run("send-keys -l " + Quote(text)); }

  std::vector<std::string> Lines() const { return Split(Run("capture-pane -p")); }
  // With trailing_blanks, a row keeps the blanks at its end (a bar's
  // background); without, tmux leaves them out.
  std::vector<std::vector<PaneCell>> Cells(bool trailing_blanks = false) const {
    std::vector<std::vector<PaneCell>> rows;
    for (const std::string& line :
         Split(Run(trailing_blanks ? "capture-pane -p -e -N" : "capture-pane -p -e"))) {
      rows.push_back(PaneColumns(line));
    }
    return rows;
  }
  std::string Line(int row) const { return Lines()[static_cast<std::size_t>(row)]; }
  // Every row, each ending in a line feed: for a failing check's message.
  std::string Dump() const {
    std::string out;
    for (const std::string& line : Lines()) out += line + "\n";
    return out;
  }
  bool Bell() const { return Run("display -p '#{window_bell_flag}'") == "1\n"; }
  PaneCursor Cursor() const {
    PaneCursor at;
    std::istringstream in(Run("display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'"));
    in >> at.x >> at.y >> at.visible;
    return at;
  }
  // The pane's terminal device, for reading its mode from outside.
  std::string Tty() const {
    std::string tty = Run("display -p '#{pane_tty}'");
    return tty.substr(0, tty.find('\n'));
  }
  int rows() const { return rows_; }
  void Resize(int columns, int rows) {
    Run("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    rows_ = rows;
  }

  // Waits (as Eventually) until the row shows exactly the text, or until
  // some row holds it.
  bool WaitForLine(int row, const std::string& text) const {
    return Eventually([&] { return Line(row) == text; });
  }
  bool WaitForText(const std::string& text) const {
    return Eventually([&] { return Dump().find(text) != std::string::npos; });
  }

 private:
  std::vector<std::string> Split(const std::string& s) const {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lines.resize(static_cast<std::size_t>(rows_));
    return lines;
  }

  std::string socket_;
  std::string config_;
  int rows_;
};

}  // namespace kvt::test
