// The capture of received data into the log and download files: what the
// files hold after the receive path took the bytes, the append rule, the
// write-behind buffer, and files that cannot take what is written.
#include "transfer/log_capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/received_data.h"
#include "platform/file_slots.h"
#include "session/shutdown.h"
#include "transfer/transfer_rig.h"

namespace kvt {
namespace {

using testing::TransferRig;

const std::uint8_t* Name(const char* name) {
  return reinterpret_cast<const std::uint8_t*>(name);
}

// Bytes of every value, in an order that is not a pattern.
std::string Stream(std::size_t size) {
  std::string out;
  // The fixed start gives the same bytes on every run, so a failure can be repeated. The
  // arithmetic wraps at 32 bits, and bits 16 to 23 are used because the low bits of such a
  // generator repeat after a few steps.
  std::uint32_t state = 12345;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    out.push_back(static_cast<char>(state >> 16));
  }
  return out;
}

TEST(LogCaptureTest, AppendStartsAtTheEndOrOverAFinalCtrlZ) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no such file
    std::string after;
  };
  // Only one Ctrl-Z at the very end is written over: of two, the first stays in front of the new
  // bytes. One literal is split after \x1a because the d behind it would be read as another hex
  // digit.
  const Case cases[] = {
      {.name = "missing file", .before = nullptr, .after = "new"},
      {.name = "empty file", .before = "", .after = "new"},
      {.name = "text", .before = "old", .after = "oldnew"},
      {.name = "ctrl-z last", .before = "old\x1a", .after = "oldnew"},
      {.name = "ctrl-z alone", .before = "\x1a", .after = "new"},
      {.name = "ctrl-z inside",
       .before = "o\x1a"
                 "d",
       .after = "o\x1a"
                "dnew"},
      {.name = "two ctrl-z", .before = "old\x1a\x1a", .after = std::string("old\x1a", 4) + "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRig rig;
    if (c.before != nullptr) rig.dir.Write("LOG.TXT", c.before);
    ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kLog, Name("LOG.TXT"), CaptureOpen::kAppend), 0);
    EXPECT_EQ(rig.sys.terminal.log_open, kLogFileOpen);
    rig.Receive("new");
    rig.Settle();
    EXPECT_EQ(CloseCapture(rig.sys, CaptureFile::kLog), 0);
    EXPECT_EQ(rig.dir.Read("LOG.TXT"), c.after);
    EXPECT_EQ(rig.sys.terminal.log_open, 0);
  }
}

TEST(LogCaptureTest, TruncatingOpenEmptiesTheFile) {
  TransferRig rig;
  // Longer than the new text on purpose: an open that only went back to the start would leave
  // "freshontents".
  rig.dir.Write("DOWN.TXT", "old contents");
  ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kDownload, Name("DOWN.TXT"), CaptureOpen::kTruncate),
            0);
  EXPECT_EQ(rig.sys.terminal.log_open, kDownloadFileOpen);
  rig.Receive("fresh");
  rig.Settle();
  CloseCapture(rig.sys, CaptureFile::kDownload);
  EXPECT_EQ(rig.dir.Read("DOWN.TXT"), "fresh");
}

TEST(LogCaptureTest, ABurstLongerThanTheBufferIsLoggedWholeInBothFiles) {
  TransferRig rig;
  // The 123 bytes beyond five full buffers leave a partly filled one, so the end of the stream
  // depends on the write made when the line goes quiet.
  const std::string stream = Stream(std::size_t{5} * kCaptureBufferSize + 123);
  ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kLog, Name("LOG.BIN"), CaptureOpen::kTruncate), 0);
  ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kDownload, Name("DOWN.BIN"), CaptureOpen::kTruncate),
            0);
  rig.Receive(stream);
  rig.Settle();
  // The quiet line already put everything on disk, before any close.
  EXPECT_EQ(rig.dir.Read("LOG.BIN"), stream);
  EXPECT_EQ(rig.dir.Read("DOWN.BIN"), stream);
  EXPECT_EQ(rig.sys.terminal.log_open, kLogFileOpen | kDownloadFileOpen);
  CloseCapture(rig.sys, CaptureFile::kLog);
  CloseCapture(rig.sys, CaptureFile::kDownload);
  // Read again after the close, which must not write the same bytes a second time.
  EXPECT_EQ(rig.dir.Read("LOG.BIN"), stream);
}

TEST(LogCaptureTest, BytesWaitInMemoryUntilTheLineIsQuiet) {
  TransferRig rig;
  ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kLog, Name("LOG.TXT"), CaptureOpen::kTruncate), 0);
  // Hands the bytes straight to the capture, so no quiet turn can write them out before the check.
  LogReceived(rig.sys, 'a');
  LogReceived(rig.sys, 'b');
  EXPECT_EQ(rig.dir.Read("LOG.TXT"), "");
  // A turn that finds nothing received writes them out.
  rig.Settle();
  EXPECT_EQ(rig.dir.Read("LOG.TXT"), "ab");
  CloseCapture(rig.sys, CaptureFile::kLog);
}

TEST(LogCaptureTest, QuittingWritesWhatTheFilesHoldAndClosesThem) {
  TransferRig rig;
  ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kLog, Name("LOG.TXT"), CaptureOpen::kTruncate), 0);
  ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kDownload, Name("DOWN.TXT"), CaptureOpen::kTruncate),
            0);
  for (char c : std::string("last words")) LogReceived(rig.sys, static_cast<std::uint8_t>(c));
  // No Settle comes before it, so the bytes are still in memory and Shutdown has to write them
  // before it closes the slots.
  Shutdown(rig.sys);
  EXPECT_EQ(rig.dir.Read("LOG.TXT"), "last words");
  EXPECT_EQ(rig.dir.Read("DOWN.TXT"), "last words");
  EXPECT_EQ(SlotHandle(rig.sys, kSlotLog), 0);
  EXPECT_EQ(SlotHandle(rig.sys, kSlotDownload), 0);
  EXPECT_EQ(rig.sys.terminal.log_open, 0);
}

TEST(LogCaptureTest, BytesOfAFileClosedBehindTheCaptureNeverReachTheNextFile) {
  TransferRig rig;
  ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kLog, Name("OLD.TXT"), CaptureOpen::kTruncate), 0);
  LogReceived(rig.sys, 'x');
  // Closes the slot without CloseCapture, so x is still waiting for a file that is gone.
  ASSERT_EQ(FileClose(rig.sys, kSlotLog), 0);
  // Created before NEW.TXT because DOS gives out the lowest free handle: the number OLD.TXT had
  // can go to this file, and x would land here if the capture went by the number alone.
  ASSERT_EQ(FileCreate(rig.sys, kSlotDownload, Name("OTHER.TXT"), 0), 0);
  ASSERT_EQ(FileCreate(rig.sys, kSlotLog, Name("NEW.TXT"), 0), 0);
  LogReceived(rig.sys, 'y');
  CloseCapture(rig.sys, CaptureFile::kLog);
  FileClose(rig.sys, kSlotDownload);
  EXPECT_EQ(rig.dir.Read("NEW.TXT").find('x'), std::string::npos);
  EXPECT_EQ(rig.dir.Read("OTHER.TXT"), "");
  EXPECT_EQ(rig.dir.Read("OLD.TXT"), "");
  // From its next write on the new file gets what it is given.
  ASSERT_EQ(FileOpen(rig.sys, kSlotLog, Name("NEW.TXT"), kOpenReadWrite), 0);
  // Writing at the end keeps what the file already holds, so a final content of just z shows that
  // neither x nor y reached it.
  FileSeek(rig.sys, kSlotLog, kSeekFromEnd, 0);
  // FileOpen does not go through OpenCapture, so the test sets the bit that marks the log as open.
  rig.sys.terminal.log_open |= kLogFileOpen;
  LogReceived(rig.sys, 'z');
  CloseCapture(rig.sys, CaptureFile::kLog);
  EXPECT_EQ(rig.dir.Read("NEW.TXT"), "z");
}

TEST(LogCaptureTest, AFullDiskClosesThatFileWithANoticeAndReceptionGoesOn) {
  // /dev/full can be opened, but writes to it fail for lack of space, so the error comes during
  // the capture and not at the open.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* name;
    CaptureFile full;  // the file on the full disk; the other one is fine
    const char* notice;
  };
  const Case cases[] = {
      {.name = "the log",
       .full = CaptureFile::kLog,
       .notice = "log file closed: No space left on device"},
      {.name = "the download file",
       .full = CaptureFile::kDownload,
       .notice = "download file closed: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRig rig;
    const bool log_full = c.full == CaptureFile::kLog;
    ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kLog, Name(log_full ? "\\dev\\full" : "LOG.BIN"),
                          CaptureOpen::kAppend),
              0);
    ASSERT_EQ(OpenCapture(rig.sys, CaptureFile::kDownload,
                          Name(log_full ? "DOWN.BIN" : "\\dev\\full"), CaptureOpen::kTruncate),
              0);
    // Three buffers' worth makes a write fail in the middle of the burst, with more bytes still to
    // come.
    std::string stream = Stream(std::size_t{3} * kCaptureBufferSize);
    // Letters only, because the stream also goes to the screen, where control bytes could move the
    // cursor away from the last line. The cast to unsigned keeps the remainder from being
    // negative: 0xFF gives 255 % 26 = 21, a v.
    for (char& ch : stream) ch = static_cast<char>('a' + static_cast<std::uint8_t>(ch) % 26);
    rig.Receive(stream + "\r\nthe end");
    rig.Settle();
    // Only the failed file loses its bit and its handle; the other one stays open.
    EXPECT_EQ(rig.sys.terminal.log_open, log_full ? kDownloadFileOpen : kLogFileOpen);
    EXPECT_EQ(SlotHandle(rig.sys, log_full ? kSlotLog : kSlotDownload), 0);
    EXPECT_EQ(rig.Row(rig.sys.console.cursor.row), "the end");
    EXPECT_EQ(rig.notices.notice, c.notice);
    const CaptureFile other = log_full ? CaptureFile::kDownload : CaptureFile::kLog;
    CloseCapture(rig.sys, other);
    // The good file must hold the whole stream, including what arrived after the other one was
    // closed.
    EXPECT_EQ(rig.dir.Read(log_full ? "DOWN.BIN" : "LOG.BIN"), stream + "\r\nthe end");
  }
}

TEST(LogCaptureTest, AFileThatCannotBeWrittenIsRefusedAndNothingChanges) {
  struct Case {
    const char* name;
    const char* file;
    bool by_permission;  // root may write there all the same
  };
  const Case cases[] = {
      {.name = "read-only directory", .file = "LOCKED\\LOG.TXT", .by_permission = true},
      {.name = "read-only file", .file = "RO.TXT", .by_permission = true},
      {.name = "missing directory", .file = "NODIR\\LOG.TXT", .by_permission = false},
      {.name = "a directory", .file = "LOCKED", .by_permission = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Permission bits do not stop root, so these cases would open the file. The loop goes on, as
    // the other cases hold for any user.
    if (c.by_permission && geteuid() == 0) continue;
    TransferRig rig;
    rig.dir.MakeDirectory("LOCKED");
    rig.dir.Write("RO.TXT", "keep");
    chmod((rig.dir / "RO.TXT").c_str(), 0444);
    // Locked last, once the files are in place. With mode 0555 no new entry can be made in the
    // directory.
    chmod((rig.dir / "LOCKED").c_str(), 0555);
    EXPECT_EQ(OpenCapture(rig.sys, CaptureFile::kLog, Name(c.file), CaptureOpen::kAppend), 1);
    EXPECT_EQ(rig.sys.terminal.log_open, 0);
    EXPECT_EQ(SlotHandle(rig.sys, kSlotLog), 0);
    // A refused log must not disturb reception: the text still reaches the screen.
    rig.Receive("still shown");
    rig.Settle();
    EXPECT_EQ(rig.Row(0), "still shown");
    EXPECT_EQ(rig.dir.Read("RO.TXT"), "keep");
    EXPECT_FALSE(rig.dir.Exists("LOCKED/LOG.TXT"));
  }
}

}  // namespace
}  // namespace kvt
