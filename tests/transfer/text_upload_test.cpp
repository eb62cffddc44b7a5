// "Text uploading" from F5 and the menu letter A, with the answers and the
// name typed as a user types them: what the far side receives, the pace,
// pause and stop, the replies shown meanwhile, and files that cannot be
// sent.
#include "transfer/text_upload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/control_codes.h"
#include "platform/file_slots.h"
#include "transfer/log_capture.h"
#include "transfer/transfer_rig.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::kKeyEnter;
using testing::kKeyEsc;
using testing::kKeyF1;
using testing::kKeyF5;
using testing::kKeyHome;
using testing::TransferRig;

// Shown when a file has gone out whole, but also after ESC stopped it or the file became shorter.
// Seeing it does not prove that every byte was sent, so the tests compare the sent bytes as well.
constexpr const char* kTransmitted = "file was Transmission";
constexpr const char* kFileError = "Error in operation of file";

// F5, the answer to the high-speed question ("1" or "2"), the name and
// Enter; the upload runs to its end.
void Upload(TransferRig& rig, const char* answer, const std::string& name) {
  // The keys are only queued here; nothing runs until Settle. Replies and timed actions that
  // belong to the upload must therefore be set up before this function is called.
  rig.Key(kKeyF5);
  rig.Type(answer);
  // The field offers the last pattern; Home clears it.
  rig.Key(kKeyHome);
  rig.Type(name);
  rig.Key(kKeyEnter);
  rig.Settle();
}

std::string Repeated(char c, std::size_t n) {
  return std::string(n, c);
}

// An LF in the file is not sent for itself: CR LF goes out as CR, and lines ending in LF alone run
// together, "one\ntwo\n" giving "onetwo". With lf_after_sent_cr set, an LF follows each CR sent. A
// ctrl-z ends the file at that place, and the bytes after it stay behind.
TEST(TextUploadTest, LinesGoOutEndingInCrAndACtrlZEndsTheFile) {
  struct Case {
    const char* name;
    std::string file;
    std::uint8_t lf_after_sent_cr;
    std::string sent;
  };
  const Case cases[] = {
      {.name = "CR LF lines",
       .file = "one\r\ntwo\r\n",
       .lf_after_sent_cr = 0,
       .sent = "one\rtwo\r"},
      {.name = "CR LF lines, LF added to sends CR",
       .file = "one\r\ntwo\r\n",
       .lf_after_sent_cr = 1,
       .sent = "one\r\ntwo\r\n"},
      {.name = "LF lines", .file = "one\ntwo\n", .lf_after_sent_cr = 0, .sent = "onetwo"},
      {.name = "ctrl-z inside",
       .file = "one\r\n\x1a two\r\n",
       .lf_after_sent_cr = 0,
       .sent = "one\r"},
      {.name = "empty file", .file = "", .lf_after_sent_cr = 0, .sent = ""},
      {.name = "every other byte",
       .file = std::string("\x00\x1b\x7f\xff\x81\x40", 6),
       .lf_after_sent_cr = 0,
       .sent = std::string("\x00\x1b\x7f\xff\x81\x40", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRig rig;
    rig.dir.Write("SEND.TXT", c.file);
    rig.sys.terminal.lf_after_sent_cr = c.lf_after_sent_cr;
    Upload(rig, "1", "SEND.TXT");
    EXPECT_EQ(rig.line.SentText(), c.sent);
    EXPECT_TRUE(rig.watch.Saw(" Text file upload", 0));
    EXPECT_TRUE(rig.watch.Saw(" S=Pause  ESC=End", 23));
    EXPECT_TRUE(rig.watch.Saw(kTransmitted));
    EXPECT_EQ(rig.sys.terminal.high_speed_send, 1);
    // The loader slot has to be free again however the file ended, the empty file included.
    EXPECT_EQ(SlotHandle(rig.sys, kSlotLoader), 0);
  }
}

TEST(TextUploadTest, TheMenuLetterAAsksTheSameAndEscAtTheQuestionSendsNothing) {
  TransferRig rig;
  rig.dir.Write("SEND.TXT", "menu\r\n");
  rig.Key(kKeyF1);
  // The "a" picks the entry in the menu and the "2" already answers the question that follows, so
  // the flag ends at 0.
  rig.Type("a2");
  rig.Key(kKeyHome);
  rig.Type("SEND.TXT");
  rig.Key(kKeyEnter);
  rig.Settle();
  EXPECT_EQ(rig.line.SentText(), "menu\r");
  EXPECT_EQ(rig.sys.terminal.high_speed_send, 0);
  EXPECT_TRUE(rig.watch.Saw(" highspeed send selected?", 0));

  TransferRig esc;
  // Starts from 1 so that an ESC taken as the answer "2" would show as a change to 0.
  esc.sys.terminal.high_speed_send = 1;
  esc.Key(kKeyF5);
  esc.Key(kKeyEsc);
  esc.Settle();
  EXPECT_TRUE(esc.watch.Saw(" highspeed send selected?", 0));
  EXPECT_FALSE(esc.watch.Saw(" Please input the file name"));
  EXPECT_EQ(esc.sys.terminal.high_speed_send, 1);
  EXPECT_EQ(esc.line.SentText(), "");
}

// The normal pacing is for a far side that cannot take the text faster,
// which a program on a pty or an exec: line can be as much as a device
// behind a wire: it pauses after each byte whatever the line.
TEST(TextUploadTest, NormalPacingWaitsAfterEachByteOnEveryLine) {
  struct Case {
    const char* name;
    bool wire;
    const char* answer;
    bool paced;  // at least the busy pause between bytes
  };
  const Case cases[] = {
      {.name = "wire, normal", .wire = true, .answer = "2", .paced = true},
      {.name = "wire, high speed", .wire = true, .answer = "1", .paced = false},
      {.name = "no wire, normal", .wire = false, .answer = "2", .paced = true},
      {.name = "no wire, high speed", .wire = false, .answer = "1", .paced = false},
  };
  constexpr int kBytes = 40;
  constexpr host::Nanos kBusyPause = 3 * host::kMilli;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRig rig(c.wire);
    rig.dir.Write("SEND.TXT", Repeated('x', kBytes));
    Upload(rig, c.answer, "SEND.TXT");
    const auto& sent = rig.line.sent();
    ASSERT_EQ(sent.size(), std::size_t{kBytes});
    const host::Nanos span = sent.back().at - sent.front().at;
    if (c.paced) {
      EXPECT_GE(span, (kBytes - 1) * kBusyPause);
    } else {
      EXPECT_LT(span, (kBytes - 1) * kBusyPause);
    }
  }
}

TEST(TextUploadTest, SPausesUntilTheNextKeyAndEscStops) {
  constexpr host::Nanos kPauseAt = 20 * host::kMilli;
  constexpr host::Nanos kResumeAt = 2 * host::kSecond;
  // At 3 ms or more for each byte, 60 bytes take at least 177 ms, which leaves time for a key to
  // arrive in mid-upload.
  const std::string file = Repeated('p', 60);
  {
    SCOPED_TRACE("S, then another key resumes");
    TransferRig rig(true);
    rig.dir.Write("SEND.TXT", file);
    rig.Key(kKeyF5);
    rig.Type("2");
    rig.Key(kKeyHome);
    rig.Type("SEND.TXT");
    rig.Key(kKeyEnter);
    rig.Key('s', kPauseAt);
    // The key that resumes is used up by the pause: the sent text must equal the file, with no "x"
    // in it.
    rig.Key('x', kResumeAt);
    rig.Settle();
    EXPECT_EQ(rig.line.SentText(), file);
    host::Nanos longest_gap = 0;
    const auto& sent = rig.line.sent();
    for (std::size_t i = 1; i < sent.size(); ++i) {
      longest_gap = std::max(longest_gap, sent[i].at - sent[i - 1].at);
    }
    // The key times are 1980 ms apart, and 100 ms are allowed for a pause that starts late, so one
    // gap must reach 1880 ms.
    EXPECT_GE(longest_gap, kResumeAt - kPauseAt - 100 * host::kMilli);
    // The key that paused, and the two of the end.
    EXPECT_EQ(rig.speaker.beeps(), 3);
    EXPECT_TRUE(rig.watch.Saw(kTransmitted));
  }
  // ESC has to stop the upload both while bytes are going out and while it is paused. The pause
  // uses a capital S here and a small one above, so both letters are covered.
  for (const bool paused_first : {false, true}) {
    SCOPED_TRACE(paused_first ? "S, then ESC" : "ESC");
    TransferRig rig(true);
    rig.dir.Write("SEND.TXT", file);
    rig.Key(kKeyF5);
    rig.Type("2");
    rig.Key(kKeyHome);
    rig.Type("SEND.TXT");
    rig.Key(kKeyEnter);
    if (paused_first) rig.Key('S', kPauseAt);
    rig.Key(kKeyEsc, paused_first ? kResumeAt : kPauseAt);
    rig.Settle();
    const std::string sent = rig.line.SentText();
    EXPECT_GT(sent.size(), 0u);
    // Fewer bytes than the file holds, but more than none, shows that ESC took effect during the
    // sending and not before it.
    EXPECT_LT(sent.size(), file.size());
    EXPECT_EQ(rig.sys.send_file.abort_marker, kEsc);
    EXPECT_TRUE(rig.watch.Saw(kTransmitted));
  }
}

TEST(TextUploadTest, RepliesAreShownWithEscAsCaretAndNotLogged) {
  TransferRig rig;
  ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kLog, reinterpret_cast<const std::uint8_t*>("L.TXT"),
                        CaptureOpen::kTruncate),
            0);
  rig.dir.Write("SEND.TXT", "ls\r\n");
  // Two seconds ahead puts the reply into the watch that follows the last byte, as the three bytes
  // sent at high speed are gone long before.
  rig.line.Arrive(rig.clock.Peek() + 2 * host::kSecond, "\x1b[31mREPLY");
  Upload(rig, "1", "SEND.TXT");
  // Only the ESC byte turns into the caret; the bracket is the sequence's own. The sequence is
  // thus shown as text and not carried out.
  EXPECT_TRUE(rig.watch.Saw("^[31mREPLY"));
  EXPECT_EQ(rig.sys.terminal.log_open, kLogFileOpen);
  // The log was open all along, so a byte received after the upload is logged again. The file
  // holding just "later" shows that the reply was kept out and that logging resumed.
  rig.Receive("later");
  rig.Settle();
  CloseCapture(rig.sys, CaptureFile::kLog);
  EXPECT_EQ(rig.dir.Read("L.TXT"), "later");
}

TEST(TextUploadTest, AfterTheLastByteRepliesAreWatchedUntilSixQuietSeconds) {
  struct Case {
    const char* name;
    host::Nanos reply_after;  // 0: none
    host::Nanos at_least;
    host::Nanos at_most;
  };
  const Case cases[] = {
      // The timer keeps the seconds value of its last poll, before the
      // prompt: its first count may come at once, so six counts can take
      // a little over four seconds.
      {.name = "no reply",
       .reply_after = 0,
       .at_least = 4 * host::kSecond,
       .at_most = 7 * host::kSecond},
      {.name = "a reply after four seconds",
       .reply_after = 4 * host::kSecond,
       .at_least = 9 * host::kSecond,
       .at_most = 11 * host::kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRig rig;
    rig.dir.Write("SEND.TXT", "x");
    const host::Nanos start = rig.clock.Peek();
    // A reply starts the six quiet counts again: arriving at about 4 seconds, it moves the end to
    // about 10, inside the limits of 9 and 11.
    if (c.reply_after != 0) rig.line.Arrive(start + c.reply_after, "ok");
    Upload(rig, "1", "SEND.TXT");
    // Measured from the last byte sent, so the time spent in the prompts does not count.
    const host::Nanos watched = rig.clock.Peek() - rig.line.sent().back().at;
    EXPECT_GE(watched, c.at_least);
    EXPECT_LE(watched, c.at_most);
  }
}

TEST(TextUploadTest, AFileThatCannotBeOpenedOrReadSendsNothingAndSaysSo) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {.name = "no such file", .file = "NOFILE.TXT"},
      {.name = "missing directory", .file = "NODIR\\A.TXT"},
      {.name = "a directory", .file = "SUBDIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRig rig;
    // Made for each case because every rig has its own fresh directory, though only the last case
    // names it.
    rig.dir.MakeDirectory("SUBDIR");
    Upload(rig, "1", c.file);
    EXPECT_TRUE(rig.watch.Saw(kFileError));
    EXPECT_FALSE(rig.watch.Saw(kTransmitted));
    EXPECT_EQ(rig.line.SentText(), "");
    EXPECT_EQ(SlotHandle(rig.sys, kSlotLoader), 0);
  }
}

TEST(TextUploadTest, AFileCutShortDuringTheUploadEndsWhereItNowEnds) {
  TransferRig rig(true);
  const std::string file = Repeated('v', 200);
  rig.dir.Write("SEND.TXT", file);
  // Set before Upload, which returns only when the sending is over. At the slow pace 200 bytes
  // need at least 597 ms, so the file is cut while much of it is still unsent.
  rig.watch.At(rig.clock.Peek() + 60 * host::kMilli,
               [&] { ASSERT_EQ(truncate((rig.dir / "SEND.TXT").c_str(), 5), 0); });
  Upload(rig, "2", "SEND.TXT");
  const std::string sent = rig.line.SentText();
  // The total may exceed the new length of 5, since bytes taken from the file before the cut are
  // not called back. What did go out must still be an unbroken beginning of the old contents.
  EXPECT_GT(sent.size(), 5u);
  EXPECT_LT(sent.size(), file.size());
  EXPECT_EQ(sent, file.substr(0, sent.size()));
  EXPECT_TRUE(rig.watch.Saw(kTransmitted));
  EXPECT_EQ(SlotHandle(rig.sys, kSlotLoader), 0);
}

TEST(TextUploadTest, AnEmptyNameIsDiscontinued) {
  TransferRig rig;
  // Home clears the offered pattern and nothing is typed after it, so Enter confirms an empty
  // field.
  Upload(rig, "1", "");
  EXPECT_TRUE(rig.watch.Saw("Discontinued", 1));
  EXPECT_FALSE(rig.watch.Saw(kTransmitted));
  EXPECT_EQ(rig.line.SentText(), "");
}

TEST(TextUploadTest, TInTheListSendsOneFileAfterAnother) {
  TransferRig rig;
  rig.dir.Write("FIRST.TXT", "first\r\n");
  rig.dir.Write("SECOND.TXT", "second\r\n");
  rig.Key(kKeyF5);
  rig.Type("1");
  rig.Key(kKeyHome);
  // A name with a wildcard opens the file list instead of sending at once.
  rig.Type("*.TXT");
  rig.Key(kKeyEnter);
  // "T" on the highlighted row sends it and comes back to the list; the
  // other file is the next row. Keys typed while a file goes out are the
  // sender's, so the next ones come after the first file's watch for
  // replies has ended.
  rig.Type("T");
  // Ten seconds cover the first file's sending and its watch of about six quiet seconds.
  const host::Nanos back_in_list = rig.clock.Peek() + 10 * host::kSecond;
  rig.Key(testing::kKeyDown, back_in_list);
  rig.Key(kKeyEnter, back_in_list);
  rig.Settle();
  const std::string sent = rig.line.SentText();
  // Either order is right, because the order of the rows in the list is not fixed by the test.
  EXPECT_TRUE(sent == "first\rsecond\r" || sent == "second\rfirst\r") << sent;
  EXPECT_TRUE(rig.watch.Saw(" File Selection CR,T", 0));
}

}  // namespace
}  // namespace kvt
