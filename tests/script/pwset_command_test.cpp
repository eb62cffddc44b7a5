// PWSET: the text that locks the main menu, what the hot key then asks
// for and how soon, and its removal by the empty text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "script/script_bench.h"
#include "script/system_commands.h"

namespace kvt::testing {
namespace {

constexpr const char* kMenuTitle = "  KVT900ZX Ver.R1.02b  main menu";

struct Key {
  std::uint16_t key;
  host::Nanos pause;  // since the key before
};
constexpr host::Nanos kQuick = 50 * host::kMilli;
// The bench's keyboard wakes no idle wait: while the hot key waits for the
// password, a key is taken at the first change of the DOS seconds after it
// is due, up to a second late. A pause of 3.5 s is past two changes after
// any moment the key before can have been taken.
constexpr host::Nanos kLate = 3'500 * host::kMilli;

struct MenuVisit {
  bool shown = false;  // the menu stood on the screen at some key
  int beeps = 0;
};

// The keys typed at the terminal, the loop run until every one is taken.
MenuVisit TypeAtTerminal(ScriptBench& b, const std::vector<Key>& keys) {
  host::Nanos at = b.clock.Peek();
  for (const Key& k : keys) b.keyboard.Type(k.key, at += k.pause);
  MenuVisit visit;
  b.keyboard.on_take = [&](int, std::uint16_t) {
    if (b.Text(0, 0, 32) == kMenuTitle) visit.shown = true;
  };
  const int beeps_before = b.speaker.beeps();
  while (b.keyboard.left() > 0) {
    if (!TerminalTurn(b.sys)) b.machine.Idle();
  }
  b.keyboard.on_take = nullptr;
  visit.beeps = b.speaker.beeps() - beeps_before;
  return visit;
}

// PWSET run with the operand; the error it left.
int Pwset(ScriptBench& b, const std::string& operand) {
  return b.Call(b.Add("PWSET", operand));
}

std::string Password(const ScriptBench& b) {
  const MenuState& m = b.sys.menu;
  return {reinterpret_cast<const char*>(m.menu_password.data()), m.menu_password_length};
}

TEST(PwsetTest, TheMenuOpensOnlyAfterThePasswordTypedInTime) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    bool shown;
    int beeps;
  };
  const Case cases[] = {
      {.name = "in time",
       .keys = {{kKeyF1, kQuick}, {'k', kQuick}, {'v', kQuick}, {'t', kQuick}, {kKeyEsc, kQuick}},
       .shown = true,
       .beeps = 1},
      {.name = "a second apart",
       .keys = {{kKeyF1, kQuick},
                {'k', 900 * host::kMilli},
                {'v', 900 * host::kMilli},
                {'t', 900 * host::kMilli},
                {kKeyEsc, kQuick}},
       .shown = true,
       .beeps = 1},
      {.name = "a wrong key",
       .keys = {{kKeyF1, kQuick}, {'k', kQuick}, {'x', kQuick}, {'t', kQuick}},
       .shown = false,
       .beeps = 2},
      {.name = "a case changed",
       .keys = {{kKeyF1, kQuick}, {'K', kQuick}, {'v', kQuick}, {'t', kQuick}},
       .shown = false,
       .beeps = 2},
      {.name = "late for the first key",
       .keys = {{kKeyF1, kQuick}, {'k', kLate}, {'v', kQuick}, {'t', kQuick}},
       .shown = false,
       .beeps = 2},
      {.name = "late for the last key",
       .keys = {{kKeyF1, kQuick}, {'k', kQuick}, {'v', kQuick}, {'t', kLate}},
       .shown = false,
       .beeps = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBench b;
    ASSERT_EQ(Pwset(b, "kvt"), 0);
    EXPECT_EQ(Password(b), "kvt");
    const MenuVisit visit = TypeAtTerminal(b, c.keys);
    EXPECT_EQ(visit.shown, c.shown);
    EXPECT_EQ(visit.beeps, c.beeps);
  }
}

TEST(PwsetTest, TheEmptyTextRemovesThePassword) {
  ScriptBench b;
  ASSERT_EQ(Pwset(b, "abcdefgh"), 0);
  ASSERT_EQ(Pwset(b, ""), 0);
  EXPECT_EQ(b.sys.menu.menu_password_length, 0);
  const MenuVisit visit = TypeAtTerminal(b, {{kKeyF1, kQuick}, {kKeyEsc, kQuick}});
  EXPECT_TRUE(visit.shown);
  EXPECT_EQ(visit.beeps, 0);
}

TEST(PwsetTest, AShorterPasswordReplacesALongerOneWhole) {
  ScriptBench b;
  ASSERT_EQ(Pwset(b, "abcdefgh"), 0);
  ASSERT_EQ(Pwset(b, "xy"), 0);
  EXPECT_EQ(Password(b), "xy");
  // Nothing of the old one remains behind it.
  for (int i = 2; i < kMenuPasswordSize; ++i) EXPECT_EQ(b.sys.menu.menu_password[i], 0) << i;
  const MenuVisit visit =
      TypeAtTerminal(b, {{kKeyF1, kQuick}, {'x', kQuick}, {'y', kQuick}, {kKeyEsc, kQuick}});
  EXPECT_TRUE(visit.shown);
}

TEST(PwsetTest, TheTextTakesEscapesAndAtMostEightBytes) {
  struct Case {
    const char* operand;
    int error;
    const char* password;  // what stands after it; a failure leaves "old"
  };
  const Case cases[] = {
      {.operand = "12345678", .error = 0, .password = "12345678"},
      {.operand = "123456789", .error = 1, .password = "old"},
      {.operand = "#65_#66_#67_#68_#69_#70_#71_#72_", .error = 0, .password = "ABCDEFGH"},
      {.operand = "#65_#66_#67_#68_#69_#70_#71_#72_#73_", .error = 1, .password = "old"},
      {.operand = "a#44,b", .error = 0, .password = "a,,b"},  // the comma stays a byte
      {.operand = "p w;", .error = 0, .password = "p w;"},
      {.operand = "#300_", .error = 1, .password = "old"},
      {.operand = "#6x", .error = 1, .password = "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    ScriptBench b;
    ASSERT_EQ(Pwset(b, "old"), 0);
    const int command = b.Add("PWSET", c.operand);
    EXPECT_EQ(b.Call(command, true), c.error);
    EXPECT_EQ(Password(b), "old");  // the check pass sets nothing
    EXPECT_EQ(b.Call(command), c.error);
    EXPECT_EQ(Password(b), c.password);
  }
}

}  // namespace
}  // namespace kvt::testing
