// Every modal loop that waits for a key lets the machine sleep between
// polls: an open dialog costs nothing, and fake time passes while it waits.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "console/line_input.h"
#include "console/wait_key.h"
#include "serial/line_questions.h"
#include "serial/settings_dialog.h"
#include "widgets/choice_list.h"
#include "widgets/dialog_bench.h"
#include "widgets/screen_save.h"
#include "widgets/yes_no.h"

namespace kvt {
namespace {

using testing::DialogBench;

TEST(DialogWaitsTest, ModalLoopsSleepUntilTheKeyComes) {
  constexpr host::Nanos kLater = 3 * host::kSecond;
  struct Key {
    std::uint16_t key;
    host::Nanos at;
  };
  const auto line_input = [](System& sys) {
    std::array<std::uint8_t, 20> text{};
    LineInput(sys, LineInputSettings{}, text.data(), 0, 20, true, false);
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::function<void(System&)> run;
  };
  const Case cases[] = {
      {"yes/no question", {{'2', kLater}}, [](System& sys) { AskYesNo(sys, " KVT900ZX end?"); }},
      {"settings dialog", {{testing::kKeyEsc, kLater}}, [](System& sys) { SettingsDialog(sys); }},
      {"line cut question", {{'2', kLater}}, [](System& sys) { AskLineCut(sys); }},
      {"waiting for ESC",
       {{'a', 0}, {testing::kKeyEsc, kLater}},
       [](System& sys) { WaitForKey(sys, 0x1B); }},
      {"line input", {{testing::kKeyEnter, kLater}}, line_input},
      {"ESC inside the line input",
       {{testing::kKeyEsc, 0}, {'x', kLater}, {testing::kKeyEnter, 0}},
       line_input},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b;
    for (const Key& k : c.keys) b.keyboard.Type(k.key, k.at);
    const std::uint64_t sleeps = b.machine.idle_sleeps();
    c.run(b.sys);
    EXPECT_GE(b.clock.Peek(), kLater);
    EXPECT_GT(b.machine.idle_sleeps(), sleeps);
    // A poll per sleep, not a spin: a few hundred polls over the seconds.
    EXPECT_LT(b.keyboard.peeks(), 2'000);
    EXPECT_EQ(b.keyboard.left(), 0u);
  }
}

}  // namespace
}  // namespace kvt
