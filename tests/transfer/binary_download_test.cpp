// The binary download against a scripted sender on the fake line and the
// fake clock: what arrives in the files, what kvt answers on the line and
// what the status window shows, for the good paths and the sender's faults.
#include "transfer/binary_download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "transfer/block_check.h"
#include "transfer/download_rig.h"
#include "transfer/transfer_state.h"

namespace kvt::testing {
namespace {

constexpr host::Nanos kSecond = 1'000'000'000;
constexpr std::uint16_t kEscKey = 0x011B;

std::string Times(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

std::string Padded(std::string_view data, std::size_t size) {
  std::string out(data);
  out.resize(size, '\x1A');
  return out;
}

// The usual exchange of an acknowledged sender: each block after the ACK
// of the one before, then the EOT.
void SendAcknowledged(SenderPeer& peer, char start, const std::vector<std::string>& blocks) {
  peer.Await(static_cast<std::uint8_t>(start));
  for (const std::string& b : blocks) peer.Send(b).Await(kAck);
  peer.Send(std::string(1, kEotChar)).Await(kAck);
}

std::vector<std::string> Split(std::uint8_t kind, std::string_view data, std::uint8_t first = 1) {
  std::vector<std::string> out;
  const std::size_t size = static_cast<std::size_t>(BlockDataBytes(kind));
  std::uint8_t n = first;
  for (std::size_t at = 0; at < data.size(); at += size) {
    out.push_back(Block(kind, n++, data.substr(at, size)));
  }
  return out;
}

struct XmodemCase {
  const char* label;
  std::uint8_t protocol;
  char start;
  std::vector<std::string> blocks;
  std::string file;
  std::string sent;
};

class XmodemReceive : public ::testing::TestWithParam<XmodemCase> {};

TEST_P(XmodemReceive, FileHoldsEveryBlockAndEachIsAcknowledged) {
  const XmodemCase& c = GetParam();
  DownloadRig rig;
  SendAcknowledged(rig.peer, c.start, c.blocks);
  rig.Run(c.protocol, "RECV.BIN");
  EXPECT_TRUE(rig.peer.done());
  EXPECT_EQ(rig.File("RECV.BIN"), c.file);
  EXPECT_EQ(rig.Sent(), c.sent);
}

const std::string kData256 = Pattern(256);
const std::string kData1300 = Pattern(1300, 3);

INSTANTIATE_TEST_SUITE_P(
    Protocols, XmodemReceive,
    ::testing::Values(
        XmodemCase{.label = "ChecksumBlocksStartedWithNak",
                   .protocol = kProtocolChecksum,
                   .start = kNakChar,
                   .blocks = Split(kKindChecksum, kData256),
                   .file = kData256,
                   .sent = std::string(1, kNakChar) + Times(3, kAckChar)},
        XmodemCase{.label = "CrcBlocksStartedWithC",
                   .protocol = kProtocolCrc,
                   .start = 'C',
                   .blocks = Split(kKindCrc, kData256),
                   .file = kData256,
                   .sent = "C" + Times(3, kAckChar)},
        // A 1K sender that ends with 128-byte blocks: the size follows
        // each block's first byte.
        XmodemCase{.label = "OneKilobyteSenderEndingWithShortBlocks",
                   .protocol = kProtocol1k,
                   .start = 'C',
                   .blocks = {Block(kKind1k, 1, std::string_view(kData1300).substr(0, 1024)),
                              Block(kKindCrc, 2, std::string_view(kData1300).substr(1024, 128)),
                              Block(kKindCrc, 3, std::string_view(kData1300).substr(1152))},
                   .file = Padded(kData1300, 1024 + 256),
                   .sent = "C" + Times(4, kAckChar)},
        XmodemCase{.label = "EmptyFileEndsAtFirstEot",
                   .protocol = kProtocolCrc,
                   .start = 'C',
                   .blocks = {},
                   .file = "",
                   .sent = "C" + std::string(1, kAckChar)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BinaryDownload, BadBlockIsRefusedWithNakAndTakenWhenRepeated) {
  DownloadRig rig;
  std::string bad = Block(kKindCrc, 1, kData256.substr(0, 128));
  bad[40] ^= 0x55;
  rig.peer.Await('C')
      .Send(bad)
      .Await(kNak)
      .Send(Block(kKindCrc, 1, kData256.substr(0, 128)))
      .Await(kAck)
      .Send(std::string(1, kEotChar))
      .Await(kAck);
  rig.Run(kProtocolCrc, "RECV.BIN");
  EXPECT_EQ(rig.File("RECV.BIN"), kData256.substr(0, 128));
  EXPECT_EQ(rig.Sent(), "C" + std::string(1, kNakChar) + Times(2, kAckChar));
  EXPECT_EQ(rig.speaker.beeps(), 1);
}

// Block 4 whose STX was lost begins with its number, 04h, the EOT byte:
// more bytes follow it, so it is a bad block, refused, and sent again,
// not the end of a file cut short.
TEST(BinaryDownload, BlockFourWithoutItsStxIsNoEot) {
  DownloadRig rig;
  const std::string data = Pattern(5 * 1024, 9);
  const std::string blocks = Blocks(kKind1k, data);
  rig.peer.Await('C');
  for (int i = 0; i < 3; ++i) rig.peer.Send(blocks.substr(i * 1029, 1029)).Await(kAck);
  rig.peer.Send(blocks.substr(3 * 1029 + 1, 1028)).Await(kNak);
  for (int i = 3; i < 5; ++i) rig.peer.Send(blocks.substr(i * 1029, 1029)).Await(kAck);
  rig.peer.Send(std::string(1, kEotChar)).Await(kAck);
  rig.Run(kProtocol1k, "RECV.BIN");
  EXPECT_TRUE(rig.peer.done());
  EXPECT_EQ(rig.File("RECV.BIN"), data);
  EXPECT_EQ(rig.Sent(), "C" + Times(3, kAckChar) + std::string(1, kNakChar) + Times(3, kAckChar));
}

// Nobody sends: the start character goes out every ten seconds, eleven
// times in all with a beep for each repeat, then the download gives up
// without a word.
TEST(BinaryDownload, LateSenderIsAskedElevenTimesThenGivenUp) {
  DownloadRig rig;
  rig.Run(kProtocolCrc, "LATE.BIN");
  const auto& sent = rig.line.sent();
  ASSERT_EQ(rig.Sent(), Times(11, 'C'));
  for (std::size_t i = 1; i < sent.size(); ++i) {
    const host::Nanos gap = sent[i].at - sent[i - 1].at;
    EXPECT_GE(gap, 9 * kSecond) << i;
    EXPECT_LE(gap, 10 * kSecond + kSecond / 10) << i;
  }
  EXPECT_EQ(rig.speaker.beeps(), 10);
  EXPECT_FALSE(rig.watch.Saw("discontinued"));
  EXPECT_FALSE(rig.watch.Saw("Abnormality"));
  EXPECT_TRUE(rig.Exists("LATE.BIN"));
}

// The sender missed an ACK and sends the block again: it is acknowledged
// once more and not written twice.
TEST(BinaryDownload, RepeatedBlockIsAcknowledgedNotWritten) {
  DownloadRig rig;
  const std::string first = Block(kKindCrc, 1, kData256.substr(0, 128));
  rig.peer.Await('C')
      .Send(first)
      .Await(kAck)
      .Send(first)
      .Await(kAck)
      .Send(Block(kKindCrc, 2, kData256.substr(128)))
      .Await(kAck)
      .Send(std::string(1, kEotChar))
      .Await(kAck);
  rig.Run(kProtocolCrc, "RECV.BIN");
  EXPECT_EQ(rig.File("RECV.BIN"), kData256);
  EXPECT_EQ(rig.Sent(), "C" + Times(4, kAckChar));
  EXPECT_TRUE(rig.watch.Saw("blocks No. error: 1", 5));
}

TEST(BinaryDownload, BlockTwoAheadEndsAtOnce) {
  DownloadRig rig;
  rig.peer.Await('C')
      .Send(Block(kKindCrc, 1, kData256.substr(0, 128)))
      .Await(kAck)
      .Send(Block(kKindCrc, 3, kData256.substr(128)));
  rig.Run(kProtocolCrc, "RECV.BIN");
  EXPECT_EQ(rig.File("RECV.BIN"), kData256.substr(0, 128));
  EXPECT_EQ(rig.Sent(), "C" + std::string(1, kAckChar));
}

// Bytes after a whole block join it in the buffer (up to its 1030 bytes,
// the rest dropped) and do not disturb its check.
TEST(BinaryDownload, NoiseAfterBlockIsIgnored) {
  for (const std::size_t noise : {1, 897, 3000}) {
    DownloadRig rig;
    rig.peer.Await('C')
        .Send(Block(kKindCrc, 1, kData256.substr(0, 128)) + Pattern(noise, 9))
        .Await(kAck)
        .Send(std::string(1, kEotChar))
        .Await(kAck);
    rig.Run(kProtocolCrc, "RECV.BIN");
    EXPECT_EQ(rig.File("RECV.BIN"), kData256.substr(0, 128)) << noise;
    EXPECT_EQ(rig.Sent(), "C" + Times(2, kAckChar)) << noise;
  }
}

// ESC while a 1K block arrives: the block is let finish, then four CAN go
// out and the block is not written.
TEST(BinaryDownload, EscapeDuringBlockCancelsAfterIt) {
  DownloadRig rig;
  const std::string block = Block(kKind1k, 1, Pattern(1024));
  rig.peer.Await('C')
      .Send(block.substr(0, 500))
      .Pause(kSecond / 10)
      .Press(kEscKey)
      .Pause(kSecond)
      .Send(block.substr(500));
  rig.Run(kProtocol1k, "RECV.BIN");
  EXPECT_TRUE(rig.watch.Saw("The work discontinuance was selected", 6));
  EXPECT_TRUE(rig.watch.Saw("binary file work is discontinued", 6));
  EXPECT_EQ(rig.Sent(), "C" + Times(4, kCanChar));
  EXPECT_EQ(rig.File("RECV.BIN"), "");
}

TEST(BinaryDownload, EscapeWhileWaitingCancelsAtOnce) {
  DownloadRig rig;
  rig.peer.Await('C').Pause(kSecond).Press(kEscKey);
  rig.Run(kProtocolCrc, "RECV.BIN");
  EXPECT_EQ(rig.Sent(), "C" + Times(4, kCanChar));
  EXPECT_TRUE(rig.watch.Saw("binary file work is discontinued", 6));
}

struct BackupCase {
  const char* label;
  std::vector<std::pair<std::string, std::string>> existing;
  std::string name;
  std::string backup;
  std::string backup_holds;
};

// The host's file is found whatever the case of its name (lrzsz sends
// lower-case names); the backup is named as the entry found.
class BackupOfExistingFile : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupOfExistingFile, MovesAsideToKbk) {
  const BackupCase& c = GetParam();
  DownloadRig rig;
  for (const auto& [name, contents] : c.existing) {
    std::ofstream(rig.work + "/" + name, std::ios::binary) << contents;
  }
  SendAcknowledged(rig.peer, 'C', Split(kKindCrc, kData256));
  rig.Run(kProtocolCrc, c.name);
  EXPECT_EQ(rig.File(c.name), kData256);
  EXPECT_EQ(rig.File(c.backup), c.backup_holds);
}

INSTANTIATE_TEST_SUITE_P(Names, BackupOfExistingFile,
                         ::testing::Values(BackupCase{.label = "ReplacesOlderBackup",
                                                      .existing = {{"REPORT.TXT", "new report"},
                                                                   {"REPORT.KBK", "old backup"}},
                                                      .name = "REPORT.TXT",
                                                      .backup = "REPORT.KBK",
                                                      .backup_holds = "new report"},
                                           BackupCase{.label = "EightLetterBase",
                                                      .existing = {{"ABCDEFGH.DAT", "data"}},
                                                      .name = "ABCDEFGH.DAT",
                                                      .backup = "ABCDEFGH.KBK",
                                                      .backup_holds = "data"},
                                           BackupCase{.label = "LowerCaseFileOnHost",
                                                      .existing = {{"report.txt", "old report"}},
                                                      .name = "report.txt",
                                                      .backup = "REPORT.KBK",
                                                      .backup_holds = "old report"},
                                           BackupCase{.label = "NameWithoutExtension",
                                                      .existing = {{"NOTES", "notes"}},
                                                      .name = "NOTES",
                                                      .backup = "NOTES.KBK",
                                                      .backup_holds = "notes"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A file named like the backup it would get (NAME.KBK) is not moved
// aside onto itself: the download is refused and the file stays as it was.
TEST(BinaryDownload, FileNamedLikeItsBackupIsKept) {
  for (const std::string name : {"KEEP.KBK", "keep.kbk"}) {
    DownloadRig rig;
    std::ofstream(rig.work + "/KEEP.KBK", std::ios::binary) << "precious";
    SendAcknowledged(rig.peer, 'C', Split(kKindCrc, kData256));
    rig.Run(kProtocolCrc, name);
    EXPECT_EQ(rig.File("KEEP.KBK"), "precious") << name;
    EXPECT_EQ(rig.Here(), std::vector<std::string>{"KEEP.KBK"}) << name;
    EXPECT_TRUE(rig.watch.Saw("binary file work is discontinued", 6)) << name;
    EXPECT_EQ(rig.Sent(), "") << name;
  }
}

// A typed name may be that of a program: the user chooses it.
TEST(BinaryDownload, TypedProgramNameIsReceived) {
  DownloadRig rig;
  SendAcknowledged(rig.peer, 'C', Split(kKindCrc, kData256));
  rig.Run(kProtocolCrc, "AUTOEXEC.PRG");
  EXPECT_EQ(rig.File("AUTOEXEC.PRG"), kData256);
}

struct LinkCase {
  const char* label;
  std::string target;   // what the link at the name points to, from the work directory
  bool target_is_file;  // a file outside that exists before the download
  bool received;        // the download writes a new file of the name
};

// A link at the name is never written through, whatever it points to: a
// link to a file is moved aside like the file, a dangling one or one to a
// directory refuses the create.
void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.label;
}

class LinkAtTheName : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkAtTheName, NothingIsWrittenThroughIt) {
  const LinkCase& c = GetParam();
  DownloadRig rig;
  const std::string outside = rig.top / "outside";
  std::filesystem::create_directory(outside);
  if (c.target_is_file) std::ofstream(outside + "/kept", std::ios::binary) << "outside";
  std::filesystem::create_symlink(c.target, rig.work + "/DANG.TXT");
  SendAcknowledged(rig.peer, 'C', Split(kKindCrc, kData256));
  rig.Run(kProtocolCrc, "DANG.TXT");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(outside)) {
    left.push_back(e.path().filename().string());
  }
  EXPECT_EQ(left, c.target_is_file ? std::vector<std::string>{"kept"} : std::vector<std::string>{});
  if (c.target_is_file) {
    std::ifstream in(outside + "/kept", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
  }
  if (c.received) {
    EXPECT_FALSE(std::filesystem::is_symlink(rig.work + "/DANG.TXT"));
    EXPECT_EQ(rig.File("DANG.TXT"), kData256);
    EXPECT_TRUE(std::filesystem::is_symlink(rig.work + "/DANG.KBK"));
  } else {
    EXPECT_TRUE(std::filesystem::is_symlink(rig.work + "/DANG.TXT"));
    EXPECT_TRUE(rig.watch.Saw("Abnormality occurred operation to file", 6));
    EXPECT_EQ(rig.Sent(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, LinkAtTheName,
                         ::testing::Values(LinkCase{.label = "Dangling",
                                                    .target = "../outside/created",
                                                    .target_is_file = false,
                                                    .received = false},
                                           LinkCase{.label = "Directory",
                                                    .target = "../outside",
                                                    .target_is_file = false,
                                                    .received = false},
                                           LinkCase{.label = "FileOutside",
                                                    .target = "../outside/kept",
                                                    .target_is_file = true,
                                                    .received = true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BinaryDownload, NameThatIsNoDosNameIsDiscontinued) {
  DownloadRig rig;
  rig.line.Arrive(0, "leftover");
  rig.Run(kProtocolCrc, "TOOLONGNAME.TXT");
  EXPECT_EQ(rig.Sent(), "");
  EXPECT_TRUE(rig.watch.Saw("binary file work is discontinued", 6));
  EXPECT_TRUE(rig.Here().empty());
}

}  // namespace
}  // namespace kvt::testing

namespace kvt::testing {
namespace {

using namespace std::string_literals;

constexpr std::uint16_t kEnterKey = 0x1C0D;

// From the main menu: the protocol menu, for XMODEM the name prompt, then
// the transfer; ESC at either ends it with nothing sent.
TEST(BinaryDownloadMenu, ProtocolAndNameChosenThenReceived) {
  DownloadRig rig;
  rig.keys.Type("2MENU.BIN");
  rig.keys.Press(kEnterKey);
  SendAcknowledged(rig.peer, 'C', Split(kKindCrc, kData256));
  BinaryDownload(rig.sys);
  EXPECT_EQ(rig.File("MENU.BIN"), kData256);
}

TEST(BinaryDownloadMenu, EscapeAtMenuOrPromptSendsNothing) {
  for (const std::string& keys : {"\x1b"s, "1\x1b"s}) {
    DownloadRig rig;
    rig.keys.Type(keys);
    BinaryDownload(rig.sys);
    EXPECT_EQ(rig.Sent(), "");
    EXPECT_TRUE(rig.Here().empty());
    EXPECT_EQ(rig.keys.left(), 0U);
  }
}

}  // namespace
}  // namespace kvt::testing
