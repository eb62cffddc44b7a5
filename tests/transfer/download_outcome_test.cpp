// How each end of the binary download is told: one outcome (complete,
// incomplete or discontinued with its reason) for every way a download
// can end, what kvt answered on the line at that end, and the file it
// leaves. A sender that lies about its file's length, a disk that fills
// up and a sender that cancels or goes away are among the ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "transfer/download_rig.h"
#include "transfer/transfer_state.h"

namespace kvt::testing {
namespace {

using namespace std::string_literals;

// The form in which the PC BIOS hands over a key: scan code 01h in the high byte, ASCII 1Bh in the
// low one.
constexpr std::uint16_t kEscKey = 0x011B;

// n must not be negative: the cast would make it a huge length and the string constructor would
// throw.
std::string Times(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

// A string and not a char, so that it can be sent as a step of its own or appended to a run of
// blocks.
const std::string kEot(1, kEotChar);
// The one source of file contents in the table. Senders send a prefix of it, so the file left
// behind is checked against the prefix of the expected size. 9000 bytes cover the longest length a
// case announces.
const std::string kData = Pattern(9000, 3);
// 1 April 2001 00:00:00 UTC, in octal: a date the received file must not
// have when it is not whole.
const std::string kSentDate = "7261467600";

// Block 0 of a YMODEM batch: the name, a NUL, then length and date in text. The "\0"s literals
// keep their NUL, where a plain "\0" would append nothing. Header("RX.BIN", 1500) fills 6 + 1 + 4
// + 1 + 10 + 1 = 23 data bytes and HeaderBlock pads the rest with NULs.
std::string Header(const std::string& name, int length) {
  return HeaderBlock(name + "\0"s + std::to_string(length) + " " + kSentDate + "\0"s);
}

// An acknowledged sender of whole CRC blocks then its EOT.
void SendXmodem(DownloadRig& rig, std::string_view data) {
  // Await and Send only queue steps here; they are played while rig.Run is under way.
  rig.peer.Await('C');
  const std::string blocks = Blocks(kKindCrc, data);
  // A whole CRC block is 133 bytes: 3 of head, 128 of data and 2 of CRC. Waiting for the ACK after
  // each one keeps the sender in step with kvt.
  for (std::size_t at = 0; at < blocks.size(); at += 133) {
    rig.peer.Send(blocks.substr(at, 133)).Await(kAck);
  }
  // The answer to the EOT is not awaited, but it still counts in what kvt sent: 256 bytes give two
  // ACKs for blocks and a third for the EOT.
  rig.peer.Send(kEot);
}

// A YMODEM sender that announces `length` and sends `sent` bytes in 1K
// blocks, up to its first EOT.
void SendYmodem(DownloadRig& rig, int length, std::size_t sent) {
  // kvt asks twice: the first C is for block 0, the second, after its ACK, for the data. Awaiting
  // both keeps the data from starting before kvt is ready for it.
  rig.peer.Await('C').Send(Header("RX.BIN", length)).Await(kAck).Await('C');
  // The last block goes out padded to 1024 bytes. For 1500 bytes that makes two blocks and 2048
  // data bytes on the line, which kvt has to cut back to the announced length.
  const std::string blocks = Blocks(kKind1k, std::string_view(kData).substr(0, sent));
  // 1029 bytes are 3 of head, 1024 of data and 2 of CRC.
  for (std::size_t at = 0; at < blocks.size(); at += 1029) {
    rig.peer.Send(blocks.substr(at, 1029)).Await(kAck);
  }
  // What follows depends on the answer: an ACK when the announced length has arrived, a NAK when
  // the file is short. The cases that go on from here queue their own steps for it.
  rig.peer.Send(kEot);
}

// One way a download can end: how the sender behaves and what must be seen afterwards. The result,
// the notice and the bytes sent are compared in every case, so a case that leaves `sent` empty
// demands that kvt stayed silent.
struct EndCase {
  const char* label;
  std::uint8_t protocol;
  std::string name{};  // XMODEM's typed name
  // Called before the download starts, to queue the sender's steps or to prepare the folder, the
  // disk or the line. It is a plain function pointer, so the lambdas in the table cannot capture
  // and work from the rig and the constants above.
  void (*arrange)(DownloadRig& rig);
  TransferResult result;
  std::string notice;
  std::string sent{};  // what kvt answered, all of it
  std::string file{};  // the file left under its name ("" none)
  // The exact length, without the padding of the last block; the contents must be the first
  // file_size bytes of kData.
  std::size_t file_size = 0;
  bool undated = false;  // the file must not carry the sender's date
};

// GoogleTest finds this by argument-dependent lookup and shows the label when it prints a
// parameter, instead of a dump of the object's bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.label;
}

class DownloadEnds : public ::testing::TestWithParam<EndCase> {};

// Plays one case on a fresh rig. Run returns only when the download is over and its last bytes
// have had time to go out, so the outcome, the line and the file can then be compared at rest.
TEST_P(DownloadEnds, TellOneOutcome) {
  const EndCase& c = GetParam();
  DownloadRig rig;
  // Must come before Run, which plays the whole download; steps queued later would find nobody
  // listening.
  c.arrange(rig);
  rig.Run(c.protocol, c.name);
  const TransferOutcome& o = rig.sys.transfer.outcome;
  EXPECT_EQ(o.result, c.result);
  EXPECT_EQ(o.Text(), c.notice);
  EXPECT_EQ(o.direction, TransferDirection::kDownload);
  // An exact comparison: one ACK, NAK or CAN too many fails the case just as a missing one does.
  EXPECT_EQ(rig.Sent(), c.sent);
  // Cases that name no file are finished here; the rest looks at the disk.
  if (c.file.empty()) return;
  EXPECT_EQ(rig.File(c.file), kData.substr(0, c.file_size));
  if (c.undated) {
    struct stat st {};
    ASSERT_EQ(stat((rig.work + "/" + c.file).c_str(), &st), 0);
    // A file that kept its own time was written moments ago. The sender's date would put it in
    // 2001, far outside the hour of tolerance.
    EXPECT_GT(st.st_mtime, std::time(nullptr) - 3600) << "the sender's date of 2001";
  }
}

// The lambda at the end makes the label part of the test's name, so labels must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, DownloadEnds,
    ::testing::Values(
        EndCase{.label = "XmodemComplete",
                .protocol = kProtocolCrc,
                .name = "RX.BIN",
                .arrange = [](DownloadRig& rig) { SendXmodem(rig, kData.substr(0, 256)); },
                .result = TransferResult::kComplete,
                .notice = "download RX.BIN complete, 256 bytes",
                .sent = "C" + Times(3, kAckChar),
                .file = "RX.BIN",
                .file_size = 256},
        EndCase{.label = "Escape",
                .protocol = kProtocolCrc,
                .name = "RX.BIN",
                .arrange = [](DownloadRig& rig) { rig.peer.Await('C').Press(kEscKey); },
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: cancelled",
                .sent = "C" + Times(4, kCanChar)},
        EndCase{.label = "NoDosName",
                .protocol = kProtocolCrc,
                .name = "TOOLONGNAME.TXT",
                .arrange = [](DownloadRig&) {},
                .result = TransferResult::kDiscontinued,
                .notice = "download TOOLONGNAME.TXT discontinued: name refused",
                .sent = ""},
        EndCase{.label = "NamedLikeItsBackup",
                .protocol = kProtocolCrc,
                .name = "KEEP.KBK",
                .arrange =
                    [](DownloadRig& rig) { std::ofstream(rig.work + "/KEEP.KBK") << "precious"; },
                .result = TransferResult::kDiscontinued,
                .notice = "download KEEP.KBK discontinued: the file is named like its own backup",
                .sent = ""},
        EndCase{.label = "CreateRefusedByALink",
                .protocol = kProtocolCrc,
                .name = "DANG.TXT",
                .arrange =
                    [](DownloadRig& rig) {
                      // The link dangles: its target is resolved from the work folder and does not
                      // exist. The name itself is taken all the same, so creating the file must
                      // fail, and before kvt has sent its first C.
                      std::filesystem::create_symlink("../nowhere", rig.work + "/DANG.TXT");
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download DANG.TXT discontinued: File exists",
                .sent = ""},
        EndCase{.label = "NoSender",
                .protocol = kProtocolCrc,
                .name = "RX.BIN",
                .arrange = [](DownloadRig&) {},
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: no answer from the sender",
                .sent = Times(11, 'C')},
        EndCase{.label = "EveryBlockBad",
                .protocol = kProtocolCrc,
                .name = "RX.BIN",
                .arrange =
                    [](DownloadRig& rig) {
                      // The bit is flipped after Block has computed the CRC. Offset 50 lies in the
                      // data, so the block number and its complement stay right and only the check
                      // can fail.
                      std::string bad = Block(kKindCrc, 1, kData.substr(0, 128));
                      bad[50] ^= 1;
                      rig.peer.Await('C');
                      // The first ten bad blocks each get a NAK. The eleventh ends the download
                      // without an answer, so the last Await is never met and the script simply
                      // stops there.
                      for (int i = 0; i < 11; ++i) rig.peer.Send(bad).Await(kNak);
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: too many errors",
                .sent = "C" + Times(10, kNakChar)},
        EndCase{.label = "RepeatedForEver",
                .protocol = kProtocolCrc,
                .name = "RX.BIN",
                .arrange =
                    [](DownloadRig& rig) {
                      // The same block 1 each time, with a good CRC: a sender that never sees its
                      // ACKs.
                      const std::string first = Block(kKindCrc, 1, kData.substr(0, 128));
                      rig.peer.Await('C');
                      // The first copy is stored and ten repeats are acknowledged but not written,
                      // which gives 11 ACKs and a file of 128 bytes. The twelfth copy ends the
                      // download unanswered.
                      for (int i = 0; i < 12; ++i) rig.peer.Send(first).Await(kAck);
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: too many repeated blocks",
                .sent = "C" + Times(11, kAckChar),
                .file = "RX.BIN",
                .file_size = 128},
        EndCase{.label = "OutOfStep",
                .protocol = kProtocolCrc,
                .name = "RX.BIN",
                .arrange =
                    [](DownloadRig& rig) {
                      // A sound block numbered 3 where 1 is due. Sending it again would not help,
                      // so kvt gives up at once and sends no NAK.
                      rig.peer.Await('C').Send(Block(kKindCrc, 3, kData.substr(0, 128)));
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: block out of sequence",
                .sent = "C"},
        EndCase{.label = "SenderCancels",
                .protocol = kProtocolCrc,
                .name = "RX.BIN",
                .arrange =
                    [](DownloadRig& rig) {
                      // The cancel arrives after block 1 was acknowledged. kvt adds nothing to the
                      // line after that ACK, and the 128 bytes received stay in the file.
                      rig.peer.Await('C')
                          .Send(Block(kKindCrc, 1, kData.substr(0, 128)))
                          .Await(kAck)
                          .Send(Times(8, kCanChar) + Times(8, '\b'));
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: cancelled by the sender",
                .sent = "C" + Times(1, kAckChar),
                .file = "RX.BIN",
                .file_size = 128},
        EndCase{.label = "SenderGoes",
                .protocol = kProtocolCrc,
                .name = "RX.BIN",
                .arrange =
                    [](DownloadRig& rig) {
                      // The line closes three seconds into the wait, before kvt would repeat its
                      // C, hence the single C expected. The callback runs during Run, and the rig
                      // it refers to outlives that.
                      rig.watch.At(rig.clock.Peek() + 3 * host::kSecond,
                                   [&rig] { rig.line.Close("command exited with status 1"); });
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: the sender went away",
                .sent = "C"},
        EndCase{.label = "YmodemComplete",
                .protocol = kProtocolYmodem,
                .arrange =
                    [](DownloadRig& rig) {
                      // Two blocks and the EOT make the three ACKs in a row.
                      SendYmodem(rig, 1500, 1500);
                      // After the ACK for the EOT kvt asks for the next file with another C; an
                      // empty block 0 ends the batch and gets the last ACK.
                      rig.peer.Await(kAck).Await('C').Send(HeaderBlock(""));
                    },
                .result = TransferResult::kComplete,
                .notice = "download RX.BIN complete, 1500 bytes",
                .sent = "C\x06"
                        "C" +
                        Times(3, kAckChar) + "C" + Times(1, kAckChar),
                .file = "RX.BIN",
                .file_size = 1500},
        // The sender announced 5000 bytes and sent 1024: its EOT is refused
        // as often as a block would be, then it is told to stop.
        EndCase{.label = "YmodemShorterThanAnnounced",
                .protocol = kProtocolYmodem,
                .arrange =
                    [](DownloadRig& rig) {
                      SendYmodem(rig, 5000, 1024);
                      // With the EOT from SendYmodem the sender sends eleven. The first ten are
                      // each answered with a NAK, the eleventh with four CANs.
                      for (int i = 0; i < 10; ++i) rig.peer.Await(kNak).Send(kEot);
                    },
                .result = TransferResult::kIncomplete,
                .notice = "download RX.BIN: 1024 of 5000 bytes, incomplete",
                .sent = "C\x06"
                        "C" +
                        Times(1, kAckChar) + Times(10, kNakChar) + Times(4, kCanChar),
                .file = "RX.BIN",
                .file_size = 1024,
                .undated = true},
        // The same sender falls silent after the first refusal.
        EndCase{.label = "YmodemShortSenderFallsSilent",
                .protocol = kProtocolYmodem,
                .arrange = [](DownloadRig& rig) { SendYmodem(rig, 5000, 1024); },
                .result = TransferResult::kIncomplete,
                .notice = "download RX.BIN: 1024 of 5000 bytes, incomplete",
                .sent = "C\x06"
                        "C" +
                        Times(1, kAckChar) + Times(1, kNakChar) + Times(4, kCanChar),
                .file = "RX.BIN",
                .file_size = 1024,
                .undated = true},
        EndCase{.label = "YmodemGShorterThanAnnounced",
                .protocol = kProtocolYmodemG,
                .arrange =
                    [](DownloadRig& rig) {
                      // YMODEM-g acknowledges no blocks, so the sender sends three blocks and the
                      // EOT in one go. The short file is not answered with a NAK either: the four
                      // CANs follow directly.
                      rig.peer.Await('G')
                          .Send(Header("RX.BIN", 9000))
                          .Await('G')
                          .Send(Blocks(kKind1k, kData.substr(0, 3072)) + kEot);
                    },
                .result = TransferResult::kIncomplete,
                .notice = "download RX.BIN: 3072 of 9000 bytes, incomplete",
                .sent = "GG" + Times(4, kCanChar),
                .file = "RX.BIN",
                .file_size = 3072,
                .undated = true},
        EndCase{.label = "YmodemGSenderStops",
                .protocol = kProtocolYmodemG,
                .arrange =
                    [](DownloadRig& rig) {
                      // Two blocks and then silence, without an EOT. The end is therefore a
                      // timeout and not a short file, and kvt sends nothing after its second G.
                      rig.peer.Await('G')
                          .Send(Header("RX.BIN", 9000))
                          .Await('G')
                          .Send(Blocks(kKind1k, kData.substr(0, 2048)));
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: no answer from the sender",
                .sent = "GG",
                .file = "RX.BIN",
                .file_size = 2048,
                .undated = true},
        EndCase{.label = "YmodemGDamagedBlockZero",
                .protocol = kProtocolYmodemG,
                .arrange =
                    [](DownloadRig& rig) {
                      std::string header = Header("RX.BIN", 9000);
                      // Damages the data of block 0 after its CRC was computed. YMODEM-g does not
                      // ask for a block again, so the first error is final, and the notice has no
                      // name because none was accepted.
                      header[20] ^= 1;
                      rig.peer.Await('G').Send(header);
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download discontinued: data error",
                .sent = "G"},
        EndCase{.label = "YmodemNameOfAStartupFile",
                .protocol = kProtocolYmodem,
                .arrange =
                    [](DownloadRig& rig) { rig.peer.Await('C').Send(Header("AUTOEXEC.PRG", 100)); },
                .result = TransferResult::kDiscontinued,
                .notice = "download AUTOEXEC.PRG discontinued: name refused",
                .sent = "C"},
        EndCase{
            .label = "YmodemNameTooLong",
            .protocol = kProtocolYmodem,
            .arrange =
                [](DownloadRig& rig) { rig.peer.Await('C').Send(HeaderBlock(Times(128, 'A'))); },
            .result = TransferResult::kDiscontinued,
            .notice = "download discontinued: name too long",
            .sent = "C"},
        EndCase{.label = "YmodemBatchWithoutFiles",
                .protocol = kProtocolYmodem,
                .arrange = [](DownloadRig& rig) { rig.peer.Await('C').Send(HeaderBlock("")); },
                .result = TransferResult::kDiscontinued,
                .notice = "download discontinued: the sender sent no file",
                .sent = "C" + Times(1, kAckChar)},
        EndCase{.label = "DiskFull",
                .protocol = kProtocolYmodem,
                .arrange =
                    [](DownloadRig& rig) {
                      // Room for two 1K blocks and 100 bytes of the third. Two blocks are
                      // acknowledged, the third write fails and four CANs go out; the 2148 bytes
                      // that fitted stay. The sender's remaining steps are never played.
                      rig.observed.disk_room = 2048 + 100;
                      SendYmodem(rig, 5000, 5000);
                    },
                .result = TransferResult::kDiscontinued,
                .notice = "download RX.BIN discontinued: No space left on device, incomplete "
                          "file kept",
                .sent = "C\x06"
                        "C" +
                        Times(2, kAckChar) + Times(4, kCanChar),
                .file = "RX.BIN",
                .file_size = 2048 + 100,
                .undated = true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kvt::testing
