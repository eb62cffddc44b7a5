/*
 * Asks the line-cut and break questions on a dialog bench and checks what they did to the fake
 * line's event record, the screen and the receive ring. Each test queues its answer key before
 * asking, because the checks run as soon as the call returns. The record is cleared just before
 * the question, so that events from setting up the bench are not counted.
 */
#include "serial/line_questions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/uart_driver.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::DialogBench;
using Kind = host::FakeLine::Event::Kind;

// Looks at the screen whenever the machine polls its devices, and keeps
// what rows 1 and 2 showed while DTR was off.
struct CutWatcher final : host::Device {
  explicit CutWatcher(DialogBench& bench) : b(bench) {}
  void Poll(host::Nanos) override {
    // A filled title ends the watching, so the first poll with DTR off is the one kept.
    if (b.line.dtr() || !title.empty()) return;
    title = b.Text(0, 0, 20);
    message = b.Text(1, 1, 16);
    message_attr = b.Attr(1, 1);
    frame_attr = b.Attr(0, 59);
  }
  void AddWaits(host::WaitSet&) override {}
  DialogBench& b;
  std::string title, message;
  std::uint8_t message_attr = 0, frame_attr = 0;
};

struct LineQuestionsTest : ::testing::Test {
  DialogBench b;
  std::vector<host::FakeLine::Event> Events(Kind kind) const {
    std::vector<host::FakeLine::Event> out;
    for (const host::FakeLine::Event& e : b.line.events()) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }
};

TEST_F(LineQuestionsTest, YesCutsTheLineUnderAMessageWindow) {
  CutWatcher watcher(b);
  ASSERT_TRUE(b.machine.Attach(watcher));
  b.FillTerminal();
  b.Receive("before the cut");
  const testing::ScreenSnapshot before = b.Snapshot();
  b.line.ClearRecord();
  // The question has left the screen by the time the call returns, so its title is checked as the
  // key is taken.
  b.keyboard.on_take = [this](int, std::uint16_t) {
    EXPECT_EQ(b.Text(0, 0, 18), " RS-232C line cut?");
  };
  b.keyboard.Type("1");
  AskLineCut(b.sys);

  const std::vector<host::FakeLine::Event> modem = Events(Kind::kModemControl);
  ASSERT_EQ(modem.size(), 2u);
  EXPECT_FALSE(modem[0].dtr);
  EXPECT_FALSE(modem[0].rts);
  EXPECT_TRUE(modem[1].dtr);
  EXPECT_TRUE(modem[1].rts);
  // Twenty ticks of the PC clock: about 1.1 seconds.
  EXPECT_GE(modem[1].at - modem[0].at, 1'000 * host::kMilli);
  // At about 54.9 ms a tick, twenty ticks are 1098 ms; a wait begun partway through a tick could
  // last little over nineteen, 1043 ms, and still pass.
  EXPECT_LE(modem[1].at - modem[0].at, 1'250 * host::kMilli);

  EXPECT_EQ(watcher.title, " RS-232C line is cut");
  EXPECT_EQ(watcher.message, "RS-232C line cut");
  EXPECT_EQ(watcher.message_attr, 0x0A);  // green
  EXPECT_EQ(watcher.frame_attr, 0x60);    // black on yellow, 60 columns wide

  // A yes also discards what had been received; a no leaves it in the ring.
  EXPECT_FALSE(ReadReceived(b.sys).has_value());
  testing::ExpectSameScreen(before, b.Snapshot());
  // The watcher is local and dies before the bench, so the machine must let go of it first.
  b.machine.Detach(watcher);
}

TEST_F(LineQuestionsTest, NoOrEscapeLeaveTheLineAlone) {
  for (std::uint16_t key : {std::uint16_t{'2'}, testing::kKeyEsc}) {
    SCOPED_TRACE(key);
    DialogBench bench;
    bench.FillTerminal();
    bench.Receive("kept");
    const testing::ScreenSnapshot before = bench.Snapshot();
    bench.line.ClearRecord();
    bench.keyboard.Type(key);
    AskLineCut(bench.sys);
    EXPECT_TRUE(bench.line.events().empty());
    EXPECT_EQ(bench.sys.serial.receive_ring.count, 4);
    testing::ExpectSameScreen(before, bench.Snapshot());

    // The first question used up its key, so the second needs another.
    bench.keyboard.Type(key);
    AskBreak(bench.sys);
    EXPECT_TRUE(bench.line.events().empty());
    EXPECT_EQ(bench.speaker.beeps(), 0);
    testing::ExpectSameScreen(before, bench.Snapshot());
  }
}

TEST_F(LineQuestionsTest, YesSendsABreak) {
  b.FillTerminal();
  const testing::ScreenSnapshot before = b.Snapshot();
  b.line.ClearRecord();
  b.keyboard.on_take = [this](int, std::uint16_t) {
    EXPECT_EQ(b.Text(0, 0, 33), " Is the break signal transmitted?");
  };
  // Enter alone, with no choice moved first, answers yes.
  b.keyboard.Type(testing::kKeyEnter);
  AskBreak(b.sys);
  const std::vector<host::FakeLine::Event> breaks = Events(Kind::kBreak);
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_TRUE(breaks[0].on);
  EXPECT_FALSE(breaks[1].on);
  EXPECT_GE(breaks[1].at - breaks[0].at, 150 * host::kMilli);
  EXPECT_LT(breaks[1].at - breaks[0].at, 160 * host::kMilli);
  EXPECT_EQ(b.speaker.beeps(), 1);
  // The UART keeps its break bit in the same register as the format bits, so this checks that
  // those stayed put.
  EXPECT_TRUE(Events(Kind::kFormat).empty());
  testing::ExpectSameScreen(before, b.Snapshot());
}

}  // namespace
}  // namespace kvt
