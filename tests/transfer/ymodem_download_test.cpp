// The YMODEM and YMODEM-G download against a scripted sender: block 0
// names the file and gives its length and date, the file is trimmed to
// that length and dated, the batch ends with an empty block 0, and a name
// from the far side never places a file outside the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "transfer/block_check.h"
#include "transfer/download_rig.h"
#include "transfer/transfer_state.h"

namespace kvt::testing {
namespace {

using namespace std::string_literals;

std::string Times(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

std::string Eot() {
  return std::string(1, kEotChar);
}

const std::string kEndOfBatch = HeaderBlock("");

// The exchange of a YMODEM sender for one file: block 0 on "C", the data
// on the second "C", each block after the ACK of the one before, EOT.
void SendYmodemFile(SenderPeer& peer, const std::string& header, std::string_view data) {
  peer.Await('C').Send(header).Await(kAck).Await('C');
  const std::string blocks = Blocks(kKind1k, data);
  for (std::size_t at = 0; at < blocks.size(); at += 1029) {
    peer.Send(blocks.substr(at, 1029)).Await(kAck);
  }
  peer.Send(Eot()).Await(kAck);
}

// A streaming sender: block 0 on "G", then on the next "G" all of what
// follows at once.
SenderPeer& StreamFile(SenderPeer& peer, const std::string& header, const std::string& rest) {
  return peer.Await('G').Send(header).Await('G').Send(rest);
}

// One file and the end of the batch, received.
void ReceiveOneFile(DownloadRig& rig, const std::string& header, std::string_view data) {
  SendYmodemFile(rig.peer, header, data);
  rig.peer.Await('C').Send(kEndOfBatch).Await(kAck);
  rig.Run(kProtocolYmodem);
}

std::time_t ModifiedAt(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mtime;
}

TEST(YmodemDownload, FileIsTrimmedToItsLengthAndDated) {
  DownloadRig rig;
  const std::string data = Pattern(1500);
  // 1 April 2001 00:00:00 UTC: the file is dated at that moment, whatever
  // the host's zone.
  ReceiveOneFile(rig,
                 HeaderBlock("A.BIN\0"s
                             "1500 7261467600\0"s),
                 data);
  EXPECT_TRUE(rig.peer.done());
  EXPECT_EQ(rig.File("A.BIN"), data);
  EXPECT_EQ(ModifiedAt(rig.work + "/A.BIN"), 986'083'200);
  EXPECT_EQ(rig.Sent(),
            "C\x06"
            "C" +
                Times(3, kAckChar) + "C" + std::string(1, kAckChar));
  EXPECT_TRUE(rig.watch.Saw("/ 1500", 7));
}

TEST(YmodemDownload, HeaderWithoutDateKeepsWholeBlocksAndToday) {
  DownloadRig rig;
  const std::string data = Pattern(1500);
  const std::time_t before = std::time(nullptr);
  ReceiveOneFile(rig,
                 HeaderBlock("A.BIN\0"s
                             "1500\0"s),
                 data);
  std::string whole = data;
  whole.resize(2048, '\x1A');
  EXPECT_EQ(rig.File("A.BIN"), whole);
  const std::time_t at = ModifiedAt(rig.work + "/A.BIN");
  EXPECT_GE(at, before - 2);
  EXPECT_LE(at, std::time(nullptr) + 2);
}

TEST(YmodemDownload, BatchOfTwoFilesWithoutStreaming) {
  DownloadRig rig;
  const std::string one = Pattern(700, 1);
  const std::string two = Pattern(2100, 2);
  SendYmodemFile(rig.peer,
                 HeaderBlock("ONE.BIN\0"s
                             "700 0\0"s),
                 one);
  ReceiveOneFile(rig,
                 HeaderBlock("TWO.BIN\0"s
                             "2100 0\0"s),
                 two);
  EXPECT_TRUE(rig.peer.done());
  EXPECT_EQ(rig.File("ONE.BIN"), one);
  EXPECT_EQ(rig.File("TWO.BIN"), two);
}

// The sender did not hear the answer to block 0 and sends it again: it is
// answered again, and the file arrives once.
TEST(YmodemDownload, RepeatedBlockZeroIsAnsweredAgain) {
  DownloadRig rig;
  const std::string data = Pattern(1000, 8);
  const std::string header = HeaderBlock(
      "A.BIN\0"s
      "1000 0\0"s);
  rig.peer.Await('C')
      .Send(header)
      .Await(kAck)
      .Send(header)
      .Await(kAck)
      .Await('C')
      .Send(Block(kKind1k, 1, data))
      .Await(kAck)
      .Send(Eot())
      .Await(kAck)
      .Await('C')
      .Send(kEndOfBatch)
      .Await(kAck);
  rig.Run(kProtocolYmodem);
  EXPECT_TRUE(rig.peer.done());
  EXPECT_EQ(rig.File("A.BIN"), data);
  EXPECT_EQ(rig.Sent(),
            "C\x06"
            "C\x06"
            "C\x06\x06"
            "C\x06");
}

// One block more than the length needs: the file holds the length, and
// the download ends on the file error; the sender, waiting for an answer
// to its block, is told with four CAN.
TEST(YmodemDownload, BlockBeyondAnnouncedLengthEndsWithFileError) {
  DownloadRig rig;
  const std::string data = Pattern(3000);
  rig.peer.Await('C')
      .Send(HeaderBlock("A.BIN\0"s
                        "1500 0\0"s))
      .Await(kAck)
      .Await('C')
      .Send(Block(kKind1k, 1, std::string_view(data).substr(0, 1024)))
      .Await(kAck)
      .Send(Block(kKind1k, 2, std::string_view(data).substr(1024, 1024)))
      .Await(kAck)
      .Send(Block(kKind1k, 3, std::string_view(data).substr(2048)));
  rig.Run(kProtocolYmodem);
  EXPECT_EQ(rig.File("A.BIN"), data.substr(0, 1500));
  EXPECT_TRUE(rig.watch.Saw("Abnormality occurred operation to file", 6));
  EXPECT_EQ(rig.Sent(),
            "C\x06"
            "C" +
                Times(2, kAckChar) + Times(4, kCanChar));
  EXPECT_EQ(rig.sys.transfer.outcome.Text(),
            "download A.BIN discontinued: more data than announced");
}

// A lower-case name, as lrzsz sends them, is taken as it is.
TEST(YmodemDownload, LowerCaseNameIsKept) {
  DownloadRig rig;
  const std::string data = Pattern(100);
  ReceiveOneFile(rig,
                 HeaderBlock("a.bin\0"s
                             "100 0\0"s),
                 data);
  EXPECT_EQ(rig.Here(), std::vector<std::string>{"a.bin"});
  EXPECT_EQ(rig.File("a.bin"), data);
}

struct NameCase {
  const char* label;
  std::string sent_name;
  std::string created;  // "" when the download is discontinued
};

class ReceivedName : public ::testing::TestWithParam<NameCase> {};

// Names with a path are cut to their last component; nothing is ever
// made outside the working directory, nor beside it.
TEST_P(ReceivedName, StaysInTheCurrentDirectory) {
  const NameCase& c = GetParam();
  DownloadRig rig;
  const std::string data = Pattern(200);
  ReceiveOneFile(rig,
                 HeaderBlock(c.sent_name + "\0"s
                                           "200 0\0"s),
                 data);
  EXPECT_TRUE(rig.Beside().empty());
  if (c.created.empty()) {
    EXPECT_TRUE(rig.Here().empty());
    EXPECT_TRUE(rig.watch.Saw("binary file work is discontinued", 6));
    EXPECT_EQ(rig.Sent(), "C");
  } else {
    EXPECT_EQ(rig.Here(), std::vector<std::string>{c.created});
    EXPECT_EQ(rig.File(c.created), data);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReceivedName,
    ::testing::Values(
        NameCase{.label = "UpTwoLevels", .sent_name = "../../x", .created = "x"},
        NameCase{.label = "Absolute", .sent_name = "/etc/x", .created = "x"},
        NameCase{.label = "DrivePath", .sent_name = "C:\\A\\B.TXT", .created = "B.TXT"},
        NameCase{.label = "BackslashUp", .sent_name = "..\\X", .created = "X"},
        NameCase{.label = "DriveOnly", .sent_name = "C:Y.TXT", .created = "Y.TXT"},
        NameCase{.label = "Parent", .sent_name = "..", .created = ""},
        NameCase{.label = "ParentAfterPath", .sent_name = "a/..", .created = ""},
        NameCase{.label = "Dot", .sent_name = "sub/.", .created = ""},
        NameCase{.label = "EndsInSeparator", .sent_name = "dir/", .created = ""},
        NameCase{.label = "ControlByte",
                 .sent_name = "A\x01"
                              "B.TXT",
                 .created = ""},
        NameCase{.label = "Delete", .sent_name = "A\x7F.TXT", .created = ""},
        NameCase{.label = "NoDosName", .sent_name = "archive.tar.gz", .created = ""},
        // The files kvt reads when it starts, and its programs:
        // a sender never decides what the next start runs.
        NameCase{.label = "StartupProgram", .sent_name = "AUTOEXEC.PRG", .created = ""},
        NameCase{.label = "StartupProgramLowerCase", .sent_name = "autoexec.prg", .created = ""},
        NameCase{.label = "Settings", .sent_name = "KVTI", .created = ""},
        NameCase{.label = "SettingsLowerCase", .sent_name = "kvti", .created = ""},
        NameCase{.label = "SendLines", .sent_name = "ED12", .created = ""},
        NameCase{.label = "Backlog", .sent_name = "zxbklog", .created = ""},
        NameCase{.label = "BacklogUpperCase", .sent_name = "ZXBKLOG", .created = ""},
        NameCase{.label = "AnyProgram", .sent_name = "X.PRG", .created = ""},
        NameCase{.label = "ProgramBehindPath", .sent_name = "../LOGIN.prg", .created = ""},
        NameCase{.label = "NotAProgram", .sent_name = "PRG", .created = "PRG"},
        NameCase{.label = "ShorterExtension", .sent_name = "X.PR", .created = "X.PR"},
        NameCase{.label = "SettingsLikeName", .sent_name = "KVTI.TXT", .created = "KVTI.TXT"}),
    [](const auto& info) { return std::string(info.param.label); });

// A sender naming a dangling link of the directory: the create refuses
// the name, and nothing is written where the link points.
TEST(YmodemDownload, NameOfADanglingLinkIsNotWrittenThrough) {
  DownloadRig rig;
  std::filesystem::create_symlink("../planted", rig.work + "/LINK.TXT");
  ReceiveOneFile(rig,
                 HeaderBlock("LINK.TXT\0"s
                             "10 0\0"s),
                 "0123456789");
  EXPECT_TRUE(rig.Beside().empty());
  EXPECT_TRUE(std::filesystem::is_symlink(rig.work + "/LINK.TXT"));
  EXPECT_TRUE(rig.watch.Saw("Abnormality occurred operation to file", 6));
  EXPECT_EQ(rig.Sent(), "C");
}

TEST(YmodemDownload, NothingIsMadeAtTheAbsolutePath) {
  DownloadRig rig;
  const std::string name = rig.top.path() + "/ABS.TXT";
  ReceiveOneFile(rig,
                 HeaderBlock(name + "\0"s
                                    "10 0\0"s),
                 "0123456789");
  EXPECT_TRUE(rig.Beside().empty());
  EXPECT_EQ(rig.Here(), std::vector<std::string>{"ABS.TXT"});
}

// YMODEM-G: no ACK per block. A CRC error in the first file shows "Data
// error", the file is written on and deleted at its EOT, and its EOT is
// answered with four CAN: the sender does not count the file as sent, and
// the batch ends there.
TEST(YmodemGDownload, DamagedFileIsDeletedAndTheBatchCancelled) {
  DownloadRig rig;
  const std::string one = Pattern(2500, 4);
  const std::string two = Pattern(1500, 5);
  std::string damaged = Blocks(kKind1k, one);
  damaged[1029 + 500] ^= 0x20;
  StreamFile(rig.peer,
             HeaderBlock("ONE.BIN\0"s
                         "2500 0\0"s),
             damaged + Eot())
      .Await(kCan);
  StreamFile(rig.peer,
             HeaderBlock("TWO.BIN\0"s
                         "1500 0\0"s),
             Blocks(kKind1k, two) + Eot());
  rig.Run(kProtocolYmodemG);
  EXPECT_TRUE(rig.watch.Saw("Data error", 6));
  EXPECT_EQ(rig.Here(), std::vector<std::string>{});
  EXPECT_EQ(rig.Sent(), "GG" + Times(4, kCanChar));
  EXPECT_EQ(rig.sys.transfer.outcome.result, TransferResult::kDiscontinued);
  EXPECT_EQ(rig.sys.transfer.outcome.Text(), "download ONE.BIN discontinued: data error");
}

// A batch of two good files: both arrive, and the outcome that stands is
// the last file's.
TEST(YmodemGDownload, BatchOfTwoFilesEndsOnTheLastFilesOutcome) {
  DownloadRig rig;
  const std::string one = Pattern(2500, 4);
  const std::string two = Pattern(1500, 5);
  StreamFile(rig.peer,
             HeaderBlock("ONE.BIN\0"s
                         "2500 0\0"s),
             Blocks(kKind1k, one) + Eot())
      .Await(kAck);
  StreamFile(rig.peer,
             HeaderBlock("TWO.BIN\0"s
                         "1500 0\0"s),
             Blocks(kKind1k, two) + Eot())
      .Await(kAck)
      .Await('G')
      .Send(kEndOfBatch);
  rig.Run(kProtocolYmodemG);
  EXPECT_TRUE(rig.peer.done());
  EXPECT_EQ(rig.File("ONE.BIN"), one);
  EXPECT_EQ(rig.File("TWO.BIN"), two);
  EXPECT_EQ(rig.Sent(), "GG\x06GG\x06G\x06");
  EXPECT_EQ(rig.sys.transfer.outcome.result, TransferResult::kComplete);
  EXPECT_EQ(rig.sys.transfer.outcome.Text(), "download TWO.BIN complete, 1500 bytes");
}

// A streamed block whose STX was lost: the blocks after it no longer line
// up, each is a data error, and the damaged file is deleted although the
// sender's EOT never lines up to end it.
TEST(YmodemGDownload, StreamWithALostStxLeavesNoFile) {
  DownloadRig rig;
  const std::string data = Pattern(5 * 1024, 10);
  std::string stream = Blocks(kKind1k, data);
  stream.erase(3 * 1029, 1);
  StreamFile(rig.peer,
             HeaderBlock("A.BIN\0"s
                         "5120 0\0"s),
             stream + Eot());
  rig.Run(kProtocolYmodemG);
  EXPECT_TRUE(rig.peer.done());
  EXPECT_TRUE(rig.watch.Saw("Data error", 6));
  EXPECT_EQ(rig.Sent().find(kAckChar), std::string::npos);
  EXPECT_EQ(rig.Here(), std::vector<std::string>{});
}

// A streaming sender may send the block 0 that ends the batch right after
// its EOT is acknowledged, before it is asked for: it is taken all the same.
TEST(YmodemGDownload, BlockZeroSentBeforeItIsAskedForIsTaken) {
  DownloadRig rig;
  const std::string data = Pattern(1500, 7);
  StreamFile(rig.peer,
             HeaderBlock("A.BIN\0"s
                         "1500 0\0"s),
             Blocks(kKind1k, data) + Eot())
      .Await(kAck)
      .Send(kEndOfBatch)
      .Await('G')
      .Await(kAck);
  rig.Run(kProtocolYmodemG);
  EXPECT_TRUE(rig.peer.done());
  EXPECT_EQ(rig.File("A.BIN"), data);
  EXPECT_EQ(rig.Sent(), "GG\x06G\x06");
  // The end came at once, not after the inactivity limit.
  EXPECT_LT(rig.line.sent().back().at - rig.line.sent().front().at, 5'000'000'000);
}

// A streaming sender that stops: the download ends at the timeout, without
// a CAN.
TEST(YmodemGDownload, SilenceEndsTheTransfer) {
  DownloadRig rig;
  const std::string data = Pattern(3000, 6);
  StreamFile(rig.peer,
             HeaderBlock("A.BIN\0"s
                         "3000 0\0"s),
             Blocks(kKind1k, data).substr(0, 1029 + 300));
  rig.Run(kProtocolYmodemG);
  EXPECT_EQ(rig.Sent(), "GG");
  EXPECT_EQ(rig.File("A.BIN"), data.substr(0, 1024));
}

// A sender that leaves once its file is through is not waited for: the
// download ends when the line says the far side has gone, long before the
// ten seconds it would give a sender that is still there.
TEST(YmodemGDownload, SenderThatLeavesIsNotWaitedFor) {
  struct Case {
    const char* what;
    void (*leave)(host::FakeLine& line);
  };
  const Case cases[] = {
      {"line closed", [](host::FakeLine& line) { line.Close("command exited with status 0"); }},
      {"peer left the pty", [](host::FakeLine& line) { line.SetPeerAbsent(true); }},
  };
  for (const Case& c : cases) {
    DownloadRig rig;
    const std::string data = Pattern(1500, 7);
    StreamFile(rig.peer,
               HeaderBlock("A.BIN\0"s
                           "1500 0\0"s),
               Blocks(kKind1k, data) + Eot())
        .Await(kAck);
    const host::Nanos leave_at = rig.clock.Peek() + 3 * host::kSecond;
    rig.watch.At(leave_at, [&rig, &c] { c.leave(rig.line); });
    rig.Run(kProtocolYmodemG);
    EXPECT_TRUE(rig.peer.done()) << c.what;
    EXPECT_EQ(rig.File("A.BIN"), data) << c.what;
    EXPECT_LT(rig.clock.Peek(), leave_at + 2 * host::kSecond) << c.what;
  }
}

// A pty nobody has opened yet is a sender still to come: the start
// character goes on being sent to it.
TEST(YmodemDownload, AbsentPeerNotYetSeenIsWaitedFor) {
  DownloadRig rig;
  rig.line.SetPeerAbsent(true);
  rig.Run(kProtocolChecksum, "A.BIN");
  EXPECT_EQ(rig.Sent(), Times(11, kNakChar));
}

}  // namespace
}  // namespace kvt::testing
