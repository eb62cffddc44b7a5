// The terminal renderer and keyboard on a real terminal: the screen driver
// runs in an 80x25 tmux pane, and what tmux shows of the pane is checked
// cell by cell.
#include <gtest/gtest.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDriver = std::string(KVT_BUILD_DIR) + "/screen_driver";

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Polls (real time: tmux is a real program) until the condition holds.
bool Eventually(const std::function<bool()>& condition) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// A directory of the test's own, removed at the end.
class TempDir {
 public:
  TempDir() {
    char dir[] = "/tmp/kvt-tmux-XXXXXX";
    if (mkdtemp(dir) != nullptr) path_ = dir;
  }
  ~TempDir() {
    if (!path_.empty()) RunCommand("rm -rf " + Quote(path_));
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  bool ok() const { return !path_.empty(); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A tmux server of its own (its own socket), killed at the end.
class Tmux {
 public:
  explicit Tmux(const std::string& command, int columns = 80, int rows = 25) {
    static int serial = 0;
    socket_ = "kvt-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    Run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
        Quote(command));
  }
  ~Tmux() { Run("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string Run(const std::string& args) const {
    return RunCommand("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f /dev/null " + args +
                      " 2>/dev/null");
  }
  std::vector<std::string> Capture(bool escapes = false) const {
    std::vector<std::string> lines =
        SplitLines(Run(escapes ? "capture-pane -p -e" : "capture-pane -p"));
    lines.resize(25);
    return lines;
  }

 private:
  std::string socket_;
};

bool HaveTmux() {
  return RunCommand("command -v tmux").find("tmux") != std::string::npos;
}

// One column of a captured pane line: its text and colours (-1 default;
// 0-15 the 16 colours).
struct PaneCell {
  std::string text;
  int fg = -1;
  int bg = -1;
};

// Columns a character takes, as tmux counts them in a UTF-8 locale.
int Width(char32_t c) {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  locale_t old = uselocale(utf8);
  int w = wcwidth(static_cast<wchar_t>(c));
  uselocale(old);
  return w < 1 ? 1 : w;
}

// Lays a line of "capture-pane -p -e" out as columns, following its SGR
// sequences.
std::vector<PaneCell> Columns(const std::string& line) {
  std::vector<PaneCell> cells;
  int fg = -1, bg = -1;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = line.find_first_of("m", i + 2);
      if (end == std::string::npos) break;
      std::vector<int> params;
      std::stringstream ps(line.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(ps, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
      if (params.empty()) params.push_back(0);
      for (std::size_t k = 0; k < params.size(); ++k) {
        int p = params[k];
        if (p == 0)
          fg = bg = -1;
        else if (p >= 30 && p <= 37)
          fg = p - 30;
        else if (p >= 90 && p <= 97)
          fg = p - 90 + 8;
        else if (p == 39)
          fg = -1;
        else if (p >= 40 && p <= 47)
          bg = p - 40;
        else if (p >= 100 && p <= 107)
          bg = p - 100 + 8;
        else if (p == 49)
          bg = -1;
        else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
          (p == 38 ? fg : bg) = params[k + 2];
          k += 2;
        }
      }
      i = end + 1;
      continue;
    }
    auto b = static_cast<unsigned char>(line[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < line.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    PaneCell cell{line.substr(i, n), fg, bg};
    cells.push_back(cell);
    if (Width(c) == 2) cells.push_back(PaneCell{"", fg, bg});
    i += static_cast<std::size_t>(n);
  }
  return cells;
}

std::string TextAt(const std::vector<PaneCell>& cells, std::size_t column, std::size_t length) {
  std::string s;
  for (std::size_t c = column; c < column + length && c < cells.size(); ++c) s += cells[c].text;
  return s;
}

TEST(TerminalTmuxTest, CellsShowInTheirColumnsWithTheirColours) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  Tmux real("exec " + Quote(kDriver) + " --ready " + Quote(dir / "ready"));
  const std::string last_row = std::string(78, 'x') + "漢";
  ASSERT_TRUE(Eventually([&] { return real.Capture()[24] == last_row; }))
      << real.Run("capture-pane -p");

  std::vector<std::string> pane = real.Capture();
  EXPECT_EQ(pane[0], "kanji:    漢字|end");
  EXPECT_EQ(pane[1], "kana:     ｶﾀｶﾅ|end");
  EXPECT_EQ(pane[2], "narrow:   ─ text    ○ x α y");
  EXPECT_EQ(pane[3], "ctrl:     ␁␂␃␄␅␆␇␈␉␊␋␌␍␎␏␐␑␒␓␔␕␖␗␘␙␚␛␜␝␞␟␡|after");
  EXPECT_EQ(pane[4], "high:     ␦␦␦␦␦|after   ␦ Z   ␦␦|z");
  EXPECT_EQ(pane[5], "RED       BLUE      BRIGHTBG  CYAN");
  EXPECT_EQ(pane[6], "     zero");
  EXPECT_EQ(pane[7], "half" + std::string(75, ' ') + "␦");
  for (int r = 8; r < 24; ++r) EXPECT_EQ(pane[r], "") << r;

  std::vector<std::vector<PaneCell>> cells;
  for (const std::string& line : real.Capture(true)) cells.push_back(Columns(line));
  // Text after the narrow pairs stays in its column; so does the text after
  // the control bytes.
  EXPECT_EQ(TextAt(cells[2], 10, 1), "─");
  EXPECT_EQ(TextAt(cells[2], 12, 4), "text");
  EXPECT_EQ(TextAt(cells[2], 22, 1), "x");
  EXPECT_EQ(TextAt(cells[2], 26, 1), "y");
  EXPECT_EQ(TextAt(cells[3], 42, 6), "|after");
  EXPECT_EQ(TextAt(cells[0], 14, 4), "|end");
  // Colours: bright red; bright white on blue; black on bright yellow; cyan.
  const struct {
    std::size_t column;
    int fg, bg;
  } colours[] = {{0, 9, 0},   {2, 9, 0},   {10, 15, 4}, {13, 15, 4},
                 {20, 0, 11}, {27, 0, 11}, {30, 6, 0},  {33, 6, 0}};
  for (const auto& c : colours) {
    ASSERT_LT(c.column, cells[5].size());
    EXPECT_EQ(cells[5][c.column].fg, c.fg) << c.column;
    // Black background may be reported as black or as the default.
    int bg = cells[5][c.column].bg;
    if (c.bg == 0) {
      EXPECT_TRUE(bg == 0 || bg == -1) << c.column << " " << bg;
    } else {
      EXPECT_EQ(bg, c.bg) << c.column;
    }
  }
  EXPECT_EQ(real.Run("display -p '#{cursor_x},#{cursor_y},#{cursor_flag}'"), "5,10,1\n");
}

TEST(TerminalTmuxTest, KeysTypedInTheTerminalReachTheBiosAsTheirPairs) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string ready = dir / "ready";
  Tmux tmux("exec " + Quote(kDriver) + " --ready " + Quote(ready));
  ASSERT_TRUE(Eventually([&] { return FileExists(ready); }));
  tmux.Run("send-keys F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Up Down Left Right Home End");
  tmux.Run("send-keys PPage NPage IC DC M-h BSpace Enter Tab a");
  tmux.Run("send-keys -l 漢");
  tmux.Run("send-keys Escape");
  const std::string row20 =
      "3B00 3C00 3D00 3E00 3F00 4000 4100 4200 4300 4400 4800 5000 4B00 4D00 4700 4F00";
  const std::string row21 = "4900 5100 5200 5300 2300 0E08 1C0D 0F09 1E61 008A 00BF 011B";
  ASSERT_TRUE(Eventually([&] {
    std::vector<std::string> pane = tmux.Capture();
    return pane[20] == row20 && pane[21] == row21;
  })) << tmux.Run("capture-pane -p");
}

TEST(TerminalTmuxTest, SpeakerRingsTheTerminalBell) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  Tmux tmux("exec " + Quote(kDriver) + " --ready " + Quote(dir / "ready"));
  ASSERT_TRUE(Eventually([&] { return FileExists(dir / "ready"); }));
  EXPECT_EQ(tmux.Run("display -p '#{window_bell_flag}'"), "0\n");
  tmux.Run("send-keys b");  // the driver beeps through ports 43h, 42h and 61h
  EXPECT_TRUE(Eventually([&] { return tmux.Run("display -p '#{window_bell_flag}'") == "1\n"; }));
}

TEST(TerminalTmuxTest, SmallTerminalShowsANoticeUntilItIsResized) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  Tmux tmux("exec " + Quote(kDriver) + " --ready " + Quote(dir / "ready"), 60, 20);
  ASSERT_TRUE(Eventually([&] {
    return tmux.Capture()[0] == "kvt needs a terminal of at least 80x25 (this one is 60x20)";
  })) << tmux.Run("capture-pane -p");
  EXPECT_EQ(tmux.Capture()[1], "");
  tmux.Run("resize-window -x 80 -y 25");
  ASSERT_TRUE(Eventually([&] { return tmux.Capture()[0] == "kanji:    漢字|end"; }))
      << tmux.Run("capture-pane -p");
  EXPECT_EQ(tmux.Capture()[24], std::string(78, 'x') + "漢");
}

std::set<std::string> Words(const std::string& s) {
  std::set<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

TEST(TerminalTmuxTest, TerminalComesBackCookedOnEveryWayOut) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* way;
    int signal;  // 0: the driver ends normally on "q"
  } ways[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT},   {"SIGHUP", SIGHUP},
              {"SIGSEGV", SIGSEGV}, {"SIGABRT", SIGABRT}, {"normal exit", 0}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    TempDir d;
    ASSERT_TRUE(d.ok());
    Tmux tmux("ulimit -c 0; " + Quote(kDriver) + " --ready " + Quote(d / "ready") + "; stty -a > " +
              Quote(d / "stty") + "; echo done > " + Quote(d / "done") + "; sleep 60");
    ASSERT_TRUE(Eventually([&] { return FileExists(d / "ready"); }));
    ASSERT_TRUE(Eventually([&] { return tmux.Capture()[0] == "kanji:    漢字|end"; }));
    // While the driver runs, the terminal is raw.
    std::string tty = tmux.Run("display -p '#{pane_tty}'");
    tty.erase(tty.find_last_not_of('\n') + 1);
    std::set<std::string> raw = Words(RunCommand("stty -a -F " + Quote(tty)));
    EXPECT_TRUE(raw.count("-icanon") && raw.count("-echo"));

    if (w.signal != 0) {
      int pid = std::stoi(ReadFile(d / "ready"));
      ASSERT_EQ(kill(pid, w.signal), 0);
    } else {
      tmux.Run("send-keys q");
    }
    ASSERT_TRUE(Eventually([&] { return FileExists(d / "done"); }));
    std::set<std::string> mode = Words(ReadFile(d / "stty"));
    EXPECT_TRUE(mode.count("icanon")) << ReadFile(d / "stty");
    EXPECT_TRUE(mode.count("echo"));
    EXPECT_TRUE(mode.count("isig"));
    EXPECT_FALSE(mode.count("-icanon"));
    // The alternate screen was left: the driver's screen is gone.
    EXPECT_NE(tmux.Capture()[0], "kanji:    漢字|end");
  }
}

}  // namespace
