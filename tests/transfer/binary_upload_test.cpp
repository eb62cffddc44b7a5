// The binary upload against a receiver on the fake line: the blocks each
// protocol sends for files of telling sizes, the receiver's requests and
// acknowledgements, the end of a YMODEM batch, YMODEM-G streaming, and the
// ways an upload is given up or refused.
#include "transfer/binary_upload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/terminal_output.h"
#include "platform/file_slots.h"
#include "transfer/transfer_rig.h"
#include "transfer/transfer_state.h"
#include "transfer/upload_peer.h"
#include "widgets/dialogs.h"

namespace kvt {
namespace {

using host::kMilli;
using host::kSecond;
using host::Nanos;
using testing::PeerItem;
using testing::TakeEverything;
using testing::TransferRig;
using testing::UploadPeer;

// Built with the count-and-character constructor because the answers are joined from these
// strings, as in kAckText + "G", which two plain literals could not do.
const std::string kAckText(1, static_cast<char>(kAck));
const std::string kNakText(1, static_cast<char>(kNak));
const std::string kCanText(1, static_cast<char>(kCan));
// Both are searched for in what the screen showed during the run. The first stands for an upload
// that was given up or refused by a rule, the second for one the file system would not serve.
constexpr const char* kDiscontinued = "binary file work is discontinued";
constexpr const char* kFileTrouble = "Abnormality occurred operation to file";

// The system and a receiver answering on its line.
struct UploadRun {
  // The peer is built on the rig's line and then attached to the rig's machine. The responder
  // decides what goes back for each item the upload sends. EXPECT is used because a fatal ASSERT
  // cannot stand in a constructor.
  UploadRun(bool checksum, UploadPeer::Responder responder, bool wire = false)
      : rig(wire), peer(rig.line, checksum, std::move(responder)) {
    EXPECT_TRUE(rig.machine.Attach(peer));
  }
  // The peer is destroyed before the rig, so it has to leave the machine here. Otherwise the
  // machine would still have it attached after its end.
  ~UploadRun() { rig.machine.Detach(peer); }

  // The upload as a program starts it: protocol and name set, the screen
  // saved, then the transfer to its end.
  void Run(std::uint8_t protocol, const std::string& name) {
    ChooseProtocol(rig.sys.transfer, protocol);
    CurrentFileName& file = rig.sys.platform.current_file_name;
    file.name.fill(0);
    // The name is copied without a terminator of its own. Clearing the array first removes the
    // rest of a longer earlier name, and the length goes beside it. The name must fit in the
    // array, and its size in the one-byte length.
    std::memcpy(file.name.data(), name.data(), name.size());
    file.length = static_cast<std::uint8_t>(name.size());
    SaveScreen(rig.sys);
    started = rig.clock.Peek();
    RunBinaryUpload(rig.sys);
    // The end is read before the extra 50 ms wait below, so the durations the tests check cover
    // the upload alone.
    ended = rig.clock.Peek();
    // What was queued last reaches the receiver.
    rig.machine.WaitUntil(rig.clock.Now() + 50 * kMilli);
  }
  // The receiver's start character, a little after the upload began.
  void StartWith(const std::string& start) { peer.SendAt(rig.clock.Peek() + 10 * kMilli, start); }

  // Everything is as it was before the upload: no file open, the batch
  // state cleared, flow control back, the terminal's screen again.
  void ExpectPutBack() {
    EXPECT_EQ(SlotHandle(rig.sys, kSlotTransfer), 0);
    EXPECT_EQ(rig.sys.transfer.batch_phase, kBatchNone);
    EXPECT_EQ(rig.sys.transfer.header_incomplete, 0);
    EXPECT_EQ(rig.sys.transfer.flow_suspended, 0);
    EXPECT_FALSE(rig.sys.console.cursor_hidden);
  }
  // Counts the CANs the upload sent. In a Summary they stand as "C", so a given-up upload ends in
  // "C C C C" and has a count of 4.
  std::size_t CanCount() const {
    std::size_t n = 0;
    for (const PeerItem& item : peer.items()) n += item.kind == PeerItem::Kind::kCan ? 1 : 0;
    return n;
  }

  // The rig must stay declared before the peer. Members are built in the order of declaration, and
  // the peer's constructor needs rig.line.
  TransferRig rig;
  UploadPeer peer;
  Nanos started = 0;
  Nanos ended = 0;
};

// Bytes that differ from block to block, so a lost, repeated or swapped block shows up in
// Received. With i * 7 alone every 256 bytes would repeat and all 1K blocks would be equal. The i
// / 251 term shifts them: byte 0 is 0, while byte 1024 is (7168 + 4) & 0xFF = 4. The first byte is
// 0 for any size above none.
std::string Pattern(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return data;
}

const std::uint8_t kTerminalText[] = "text the terminal showed before\r\n";

// All 24 rows in one string, so that a single comparison before and after an upload finds a change
// in any row.
std::string Screen(const TransferRig& rig) {
  std::string rows;
  for (int row = 0; row < 24; ++row) rows += rig.Row(row) + "\n";
  return rows;
}

// n counts blocks from 0 in the order they were sent, repeats included, and is not the block's
// number. In "B0 B1 B1 B2 E B0", n = 2 gives the second B1 and n = 4 the empty block 0. Other
// items do not use up the count, since n-- runs only for a block. The result is null when fewer
// blocks came.
const PeerItem* NthBlock(const UploadPeer& peer, int n) {
  for (const PeerItem& item : peer.items()) {
    if (item.kind == PeerItem::Kind::kBlock && n-- == 0) return &item;
  }
  return nullptr;
}

TEST(BinaryUploadTest, EachProtocolSendsTheFileInBlocksOfItsKind) {
  struct Case {
    const char* name;
    std::uint8_t protocol;
    std::size_t size;
    const char* start;
    // Handed to the receiver as its words after the EOT. The YMODEM rows ask with "C" for another
    // block 0, and so their summaries go on with "B0" after the "E".
    const char* after_eot;
    const char* summary;
    std::uint8_t block_start;  // SOH or STX of the data blocks
    // Block 0 counts for YMODEM: 1500 bytes make two data blocks and a total of 3, and an empty
    // file still has a total of 1. The closing empty block 0 is not in the number.
    int total;                 // shown after "Number of blocks: "
  };
  const Case cases[] = {
      {.name = "256 bytes, checksum: two blocks, EOT, no block of fill",
       .protocol = kProtocolChecksum,
       .size = 256,
       .start = "\x15",
       .after_eot = "",
       .summary = "B1 B2 E",
       .block_start = kSoh,
       .total = 2},
      {.name = "130 bytes, CRC",
       .protocol = kProtocolCrc,
       .size = 130,
       .start = "C",
       .after_eot = "",
       .summary = "B1 B2 E",
       .block_start = kSoh,
       .total = 2},
      {.name = "empty file: the request is answered with EOT",
       .protocol = kProtocolCrc,
       .size = 0,
       .start = "C",
       .after_eot = "",
       .summary = "E",
       .block_start = kSoh,
       .total = 0},
      {.name = "1500 bytes in 1K blocks",
       .protocol = kProtocol1k,
       .size = 1500,
       .start = "C",
       .after_eot = "",
       .summary = "B1 B2 E",
       .block_start = kStx,
       .total = 2},
      {.name = "2048 bytes in 1K blocks",
       .protocol = kProtocol1k,
       .size = 2048,
       .start = "C",
       .after_eot = "",
       .summary = "B1 B2 E",
       .block_start = kStx,
       .total = 2},
      {.name = "YMODEM, 1500 bytes: block 0, the data, EOT, the empty block 0",
       .protocol = kProtocolYmodem,
       .size = 1500,
       .start = "C",
       .after_eot = "C",
       .summary = "B0 B1 B2 E B0",
       .block_start = kStx,
       .total = 3},
      {.name = "YMODEM, empty file",
       .protocol = kProtocolYmodem,
       .size = 0,
       .start = "C",
       .after_eot = "C",
       .summary = "B0 E B0",
       .block_start = kStx,
       .total = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UploadRun run(c.protocol == kProtocolChecksum, TakeEverything("C", c.after_eot));
    const std::string file = Pattern(c.size);
    run.rig.dir.Write("DATA.BIN", file);
    run.StartWith(c.start);
    run.Run(c.protocol, "DATA.BIN");

    EXPECT_EQ(run.peer.Summary(), c.summary);
    EXPECT_TRUE(run.rig.watch.Saw("Number of blocks: " + std::to_string(c.total), 4));
    const std::size_t block = c.block_start == kStx ? kLongData : kShortData;
    // Rounds up to whole blocks: 1500 bytes give (1500 + 1023) / 1024 = 2, exactly 256 bytes in
    // short blocks give 383 / 128 = 2, and an empty file gives 0. The expected data is the file
    // filled with zeros to that many blocks.
    const std::size_t blocks = (c.size + block - 1) / block;
    std::string padded = file;
    padded.resize(blocks * block, '\0');
    EXPECT_EQ(run.peer.Received(), padded);
    for (const PeerItem& item : run.peer.items()) {
      // Block 0 is left out because it is a short SOH block even when the data goes in 1K blocks
      // with STX.
      if (item.kind == PeerItem::Kind::kBlock && item.number != 0) {
        EXPECT_EQ(item.first, c.block_start);
      }
    }
    EXPECT_FALSE(run.rig.watch.Saw(kDiscontinued));
    EXPECT_FALSE(run.rig.watch.Saw(kFileTrouble));
    // The outcome stands after the window has gone.
    EXPECT_EQ(run.rig.notices.notice,
              "upload DATA.BIN complete, " + std::to_string(c.size) + " bytes");
    EXPECT_EQ(run.rig.sys.transfer.outcome.result, TransferResult::kComplete);
    // The end comes with the last answer, not after a limit.
    EXPECT_LT(run.ended - run.started, kSecond);
    run.ExpectPutBack();
  }
}

TEST(BinaryUploadTest, YmodemBlockZeroIsA128ByteCrcBlockAndTheBatchEndsWithAnEmptyOne) {
  UploadRun run(false, TakeEverything("C", "C"));
  run.rig.dir.Write("A.TXT", Pattern(1500));
  run.StartWith("C");
  run.Run(kProtocolYmodem, "A.TXT");
  ASSERT_EQ(run.peer.Summary(), "B0 B1 B2 E B0");

  const PeerItem* header = NthBlock(run.peer, 0);
  EXPECT_EQ(header->first, kSoh);
  // The complement is 255 minus the block number, so it is 0xFF for block 0.
  EXPECT_EQ(header->complement, 0xFF);
  // Name, a zero byte, then the size in decimal and a space: 6 + 5 = 11 bytes. The literal is in
  // two pieces because "\01500" would be read as the octal escape \015 followed by "00". The
  // length is given because the text has a zero byte inside.
  EXPECT_EQ(header->data.substr(0, 11), std::string("A.TXT\0"
                                                    "1500 ",
                                                    11));
  // Index 1 is the second block sent, which is data block 1. It shows the change from the short
  // header to 1K blocks.
  const PeerItem* last = NthBlock(run.peer, 1);
  EXPECT_EQ(last->first, kStx);

  // The empty block 0 on the wire, byte for byte: CRC 0 over 128 zeros.
  const std::string wire = run.rig.line.SentText();
  // Three header bytes, 128 zeros of data and two of CRC make 133 bytes. The count 3 is needed
  // because the header has a zero byte in it. Comparing the tail of the wire also shows that
  // nothing was sent after this block.
  const std::string empty = std::string("\x01\x00\xFF", 3) + std::string(kShortData + 2, '\0');
  ASSERT_GE(wire.size(), empty.size());
  EXPECT_EQ(wire.substr(wire.size() - empty.size()), empty);
  run.ExpectPutBack();
}

TEST(BinaryUploadTest, ARequestAlreadyWaitingSendsTheFirstBlockAtOnceAndTheNextRequestIsAnError) {
  std::uint8_t errors_at_second = 0;
  // The responder needs the run it belongs to, which does not exist yet while the lambda is made.
  // The pointer is set right after construction and before anything is sent, so it is valid at the
  // first call.
  UploadRun* self = nullptr;
  UploadRun run(true, [&](const PeerItem& item, std::size_t index) -> std::string {
    // Index 1 is the second sending of block 1. The count is read at that moment, while the upload
    // is still going on. The request that was waiting adds nothing, and the NAK for the first
    // sending makes it 1.
    if (index == 1) errors_at_second = self->rig.sys.transfer.error_count;
    if (item.kind == PeerItem::Kind::kBlock && index == 0) return kNakText;
    return kAckText;
  });
  self = &run;
  run.rig.dir.Write("DATA.BIN", Pattern(100));
  run.rig.Receive(kNakText);  // there before the upload starts
  run.Run(kProtocolChecksum, "DATA.BIN");

  EXPECT_EQ(run.peer.Summary(), "B1 B1 E");
  // No request of the receiver's went before the first block.
  const auto& sent = run.rig.line.sent();
  ASSERT_FALSE(sent.empty());
  // StartWith would have put the request 10 ms after the start, so a first byte before that can
  // only answer the NAK already waiting.
  EXPECT_LT(sent.front().at - run.started, 10 * kMilli);
  EXPECT_EQ(errors_at_second, 1);
  // 100 bytes of data and 28 of fill make one block of 128. It counts once although it went out
  // twice.
  EXPECT_EQ(run.peer.Received(), Pattern(100) + std::string(28, '\0'));
  run.ExpectPutBack();
}

TEST(BinaryUploadTest, AnEotTheReceiverRefusesGoesOnceMore) {
  int eots = 0;
  UploadRun nak_first(false, [&eots](const PeerItem& item, std::size_t) -> std::string {
    // The kind is tested first, so eots counts EOTs only. The first is refused and the second gets
    // the ACK.
    if (item.kind == PeerItem::Kind::kEot && eots++ == 0) return kNakText;
    return kAckText;
  });
  nak_first.rig.dir.Write("DATA.BIN", Pattern(200));
  nak_first.StartWith("C");
  nak_first.Run(kProtocolCrc, "DATA.BIN");
  EXPECT_EQ(nak_first.peer.Summary(), "B1 B2 E E");
  EXPECT_EQ(nak_first.CanCount(), 0u);
  EXPECT_FALSE(nak_first.rig.watch.Saw(kDiscontinued));
  // Less than a second in all means that the second EOT follows the NAK itself and not the end of
  // a time limit.
  EXPECT_LT(nak_first.ended - nak_first.started, kSecond);
  nak_first.ExpectPutBack();
}

TEST(BinaryUploadTest, CarriageReturnsGoOutUnchangedWithLfAfterSentCrOn) {
  struct Case {
    const char* name;
    std::uint8_t protocol;
    std::size_t block;
    // Start byte, number and complement are three bytes, followed by one checksum byte or two of
    // CRC: 128 + 3 + 1 = 132, 128 + 3 + 2 = 133 and 1024 + 3 + 2 = 1029.
    std::size_t whole;  // bytes of a block on the wire
  };
  const Case cases[] = {
      {.name = "checksum", .protocol = kProtocolChecksum, .block = kShortData, .whole = 132},
      {.name = "CRC", .protocol = kProtocolCrc, .block = kShortData, .whole = 133},
      {.name = "1K", .protocol = kProtocol1k, .block = kLongData, .whole = 1029},
  };
  std::string file;
  // Mixes lone CRs with CR LF pairs, 234 of the first and 466 of the second, 1166 bytes in all. An
  // LF added after a CR, or one dropped, would change the number of bytes sent.
  for (int i = 0; i < 700; ++i) file += i % 3 == 0 ? "\r" : "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UploadRun run(c.protocol == kProtocolChecksum, TakeEverything());
    run.rig.sys.terminal.lf_after_sent_cr = 1;
    run.rig.dir.Write("CR.TXT", file);
    run.StartWith(c.protocol == kProtocolChecksum ? kNakText : "C");
    run.Run(c.protocol, "CR.TXT");
    const std::size_t blocks = (file.size() + c.block - 1) / c.block;
    // The 1 is the EOT. For the checksum protocol 1166 bytes take 10 blocks, so 10 * 132 + 1 =
    // 1321 bytes must have gone out, and a single inserted LF would break the count.
    EXPECT_EQ(run.rig.line.sent().size(), blocks * c.whole + 1);
    for (const PeerItem& item : run.peer.items()) {
      if (item.kind == PeerItem::Kind::kBlock) {
        EXPECT_TRUE(item.check_ok) << int{item.number};
      }
    }
    std::string padded = file;
    padded.resize(blocks * c.block, '\0');
    EXPECT_EQ(run.peer.Received(), padded);
  }
}

TEST(BinaryUploadTest, AfterBlockZeroTheFirstDataBlockGoesEveryFourSecondsUntilTaken) {
  struct Case {
    const char* name;
    int ignored;  // sendings of block 1 the receiver lets pass
    const char* summary;
  };
  const Case cases[] = {
      {.name = "taken the first time", .ignored = 0, .summary = "B0 B1 B2 E B0"},
      {.name = "taken the third time", .ignored = 2, .summary = "B0 B1 B1 B1 B2 E B0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ones = 0;
    std::vector<std::uint8_t> errors;
    UploadRun* self = nullptr;
    // Block 0 is acknowledged without the "C" that asks for the data.
    UploadRun run(false, [&](const PeerItem& item, std::size_t index) -> std::string {
      if (item.kind == PeerItem::Kind::kBlock && item.number == 1) {
        errors.push_back(self->rig.sys.transfer.error_count);
        // With ignored = 2 the first two sendings find ones at 0 and 1 and get no answer. The
        // third finds 2 and falls through to the normal answer.
        if (ones++ < c.ignored) return "";
      }
      return TakeEverything("", "C")(item, index);
    });
    self = &run;
    run.rig.dir.Write("A.TXT", Pattern(1500));
    run.StartWith("C");
    run.Run(kProtocolYmodem, "A.TXT");
    ASSERT_EQ(run.peer.Summary(), c.summary);
    Nanos previous = NthBlock(run.peer, 0)->at;
    // Block index 0 is the header, so indexes 1 to ignored + 1 are the sendings of block 1. Each
    // gap is measured from the sending before it, the first one from block 0.
    for (int i = 1; i <= c.ignored + 1; ++i) {
      const Nanos at = NthBlock(run.peer, i)->at;
      // A limit counted in seconds can run out up to one second early, depending on where in a
      // second it began. Four seconds may therefore last from three to four, and the 100 ms leave
      // room for the sending itself.
      EXPECT_GE(at - previous, 3 * kSecond) << i;
      EXPECT_LE(at - previous, 4 * kSecond + 100 * kMilli) << i;
      previous = at;
    }
    // The first of them answers no request, so it is no error.
    for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i], i) << i;
    // Only the request for block 0 beeps; requests for the file's data do not.
    EXPECT_EQ(run.rig.speaker.beeps(), 1);
    // 1500 bytes and 548 of fill are two 1K blocks. The repeated sendings of block 1 add no data.
    EXPECT_EQ(run.peer.Received(), Pattern(1500) + std::string(548, '\0'));
    run.ExpectPutBack();
  }
}

TEST(BinaryUploadTest, AGivenUpUploadCollectsForFourSecondsThenSendsFourCan) {
  struct Case {
    const char* name;
    UploadPeer::Responder responder;
    Nanos esc_at;    // after the start; 0: no key
    // In the row with the NAKs, the "C" brings the first sending and ten NAKs bring ten more. The
    // eleventh NAK ends the upload, so there are 11 sendings.
    int blocks;      // sendings of block 1
    Nanos cause_lo;  // the first CAN, after the last block's sending
    Nanos cause_hi;
    // The first "C" counts too: with eleven NAKs after it the speaker beeps 1 + 11 = 12 times.
    // Silence and CAN are no requests and leave it at 1.
    int beeps;  // one for each request of the receiver's
    const char* reason;
  };
  const UploadPeer::Responder silent = [](const PeerItem&, std::size_t) { return std::string(); };
  const Case cases[] = {
      {.name = "ESC while waiting",
       .responder = silent,
       .esc_at = 5 * kSecond,
       .blocks = 1,
       .cause_lo = 5 * kSecond - 10 * kMilli + 3 * kSecond,
       .cause_hi = 5 * kSecond + 4 * kSecond + 100 * kMilli,
       .beeps = 1,
       .reason = "cancelled"},
      {.name = "CAN from the receiver",
       .responder = [](const PeerItem&, std::size_t) { return kCanText; },
       .esc_at = 0,
       .blocks = 1,
       .cause_lo = 3 * kSecond,
       .cause_hi = 4 * kSecond + 100 * kMilli,
       .beeps = 1,
       .reason = "cancelled by the receiver"},
      {.name = "no response within 12 seconds",
       .responder = silent,
       .esc_at = 0,
       .blocks = 1,
       .cause_lo = 11 * kSecond + 3 * kSecond,
       .cause_hi = 12 * kSecond + 4 * kSecond + 100 * kMilli,
       .beeps = 1,
       .reason = "no response from the receiver"},
      {.name = "the eleventh request for the block",
       .responder = [](const PeerItem&, std::size_t) { return kNakText; },
       .esc_at = 0,
       .blocks = 11,
       .cause_lo = 3 * kSecond,
       .cause_hi = 4 * kSecond + 100 * kMilli,
       .beeps = 12,
       .reason = "too many errors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UploadRun run(false, c.responder);
    run.rig.dir.Write("DATA.BIN", Pattern(300));
    run.StartWith("C");
    // The key's time is taken from the clock before Run reads its own start, so the key can come
    // slightly less than esc_at after started. The 10 ms taken off in the ESC row's lower bound
    // allow for that.
    if (c.esc_at != 0) run.rig.Key(testing::kKeyEsc, run.rig.clock.Peek() + c.esc_at);
    run.Run(kProtocolCrc, "DATA.BIN");

    std::string summary;
    for (int i = 0; i < c.blocks; ++i) summary += "B1 ";
    EXPECT_EQ(run.peer.Summary(), summary + "C C C C");
    const PeerItem* last_block = NthBlock(run.peer, c.blocks - 1);
    ASSERT_NE(last_block, nullptr);
    // ESC is timed from the start of the upload, the other causes from the last block sent. The
    // bounds then add the collection before the first CAN: after a 12-second silence it comes
    // between 11 + 3 and 12 + 4 seconds, plus 100 ms.
    const Nanos from = c.esc_at != 0 ? run.started : last_block->at;
    // Items before this index are the sendings of block 1, so the item at index c.blocks is the
    // first of the four CANs.
    const Nanos first_can = run.peer.items()[static_cast<std::size_t>(c.blocks)].at;
    EXPECT_GE(first_can - from, c.cause_lo);
    EXPECT_LE(first_can - from, c.cause_hi);
    EXPECT_TRUE(run.rig.watch.Saw(kDiscontinued));
    EXPECT_EQ(run.rig.speaker.beeps(), c.beeps);
    EXPECT_EQ(run.rig.notices.notice, std::string("upload DATA.BIN discontinued: ") + c.reason);
    EXPECT_EQ(run.rig.sys.transfer.outcome.result, TransferResult::kDiscontinued);
    run.ExpectPutBack();
  }
}

// A sparse file of the size: the size check needs no data.
void WriteSized(TransferRig& rig, const std::string& name, off_t size) {
  rig.dir.Write(name, "");
  // Extending the empty file makes it read as zeros without the data being written. An ASSERT
  // returns only from the function it stands in, and that function must return void, so a failure
  // here ends this helper but not the test.
  ASSERT_EQ(truncate((rig.dir / name).c_str(), size), 0);
}

// The sizes are the first ones refused: 65,536 * 128 = 8,388,608 and 65,536 * 1024 = 67,108,864.
// The test after this one takes one byte less for the same block sizes. A change of the limit has
// to move both tables.
TEST(BinaryUploadTest, FilesItCannotSendAreRefusedWithoutAByteOnTheLine) {
  struct Case {
    const char* name;
    std::string file_name;
    off_t size;  // negative: no such file
    std::uint8_t protocol;
    // A size or a name that breaks a rule shows the discontinued text, while an error from the
    // file system shows the other one. The exact cause is only in the notice.
    const char* message;
    const char* reason;  // of the notice after the window closed
  };
  const Case cases[] = {
      {.name = "8,388,608 bytes in 128-byte blocks",
       .file_name = "BIG.BIN",
       .size = 8'388'608,
       .protocol = kProtocolChecksum,
       .message = kDiscontinued,
       .reason = "too large for the protocol"},
      {.name = "8,388,608 bytes in 128-byte CRC blocks",
       .file_name = "BIG.BIN",
       .size = 8'388'608,
       .protocol = kProtocolCrc,
       .message = kDiscontinued,
       .reason = "too large for the protocol"},
      {.name = "67,108,864 bytes in 1K blocks",
       .file_name = "BIG.BIN",
       .size = 67'108'864,
       .protocol = kProtocol1k,
       .message = kDiscontinued,
       .reason = "too large for the protocol"},
      {.name = "67,108,864 bytes by YMODEM",
       .file_name = "BIG.BIN",
       .size = 67'108'864,
       .protocol = kProtocolYmodem,
       .message = kDiscontinued,
       .reason = "too large for the protocol"},
      {.name = "a name that is no DOS name",
       .file_name = "LONGERNAME.BIN",
       .size = 10,
       .protocol = kProtocolCrc,
       .message = kDiscontinued,
       .reason = "not a DOS file name"},
      {.name = "no such file",
       .file_name = "NONE.BIN",
       .size = -1,
       .protocol = kProtocolCrc,
       .message = kFileTrouble,
       .reason = "No such file or directory"},
      {.name = "no such file by YMODEM",
       .file_name = "NONE.BIN",
       .size = -1,
       .protocol = kProtocolYmodemG,
       .message = kFileTrouble,
       .reason = "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UploadRun run(false, TakeEverything());
    if (c.size >= 0) WriteSized(run.rig, c.file_name, c.size);
    // What the far side says meanwhile is shown on the terminal after.
    run.StartWith("C");
    // One second is inside the collection, which lasts at least two, so the text arrives while the
    // refused upload still has the screen.
    run.peer.SendAt(run.rig.clock.Peek() + kSecond, "far side");
    run.Run(c.protocol, c.file_name);
    // Unlike an upload given up after it began, a refused one sends no CAN either.
    EXPECT_TRUE(run.rig.line.sent().empty());
    EXPECT_TRUE(run.rig.watch.Saw(c.message));
    EXPECT_EQ(run.rig.notices.notice, "upload " + c.file_name + " discontinued: " + c.reason);
    // The collection's seconds timer may count its first change at once,
    // as nothing polled it before.
    EXPECT_GE(run.ended - run.started, 2 * kSecond);
    EXPECT_LE(run.ended - run.started, 4 * kSecond + 100 * kMilli);
    bool shown = false;
    for (int row = 0; row < 24; ++row)
      shown |= run.rig.Row(row).find("far side") != std::string::npos;
    EXPECT_TRUE(shown);
    run.ExpectPutBack();
  }
}

TEST(BinaryUploadTest, TheLargestFilesTheBlockNumbersHoldGoOut) {
  struct Case {
    const char* name;
    off_t size;
    std::uint8_t protocol;
    // The receiver's CAN answers the first block of all, which is block 1 for the plain protocols
    // and block 0 for YMODEM. Four CANs follow as in any given-up upload, and the megabytes behind
    // that block need not be sent.
    const char* summary;
  };
  const Case cases[] = {
      {.name = "128-byte blocks",
       .size = 8'388'607,
       .protocol = kProtocolCrc,
       .summary = "B1 C C C C"},
      {.name = "1K blocks", .size = 67'108'863, .protocol = kProtocol1k, .summary = "B1 C C C C"},
      {.name = "YMODEM", .size = 67'108'863, .protocol = kProtocolYmodem, .summary = "B0 C C C C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The receiver gives up after the first block: the size was taken.
    UploadRun run(false, [](const PeerItem&, std::size_t) { return kCanText; });
    WriteSized(run.rig, "BIG.BIN", c.size);
    run.StartWith("C");
    run.Run(c.protocol, "BIG.BIN");
    EXPECT_EQ(run.peer.Summary(), c.summary);
    run.ExpectPutBack();
  }
}

// A YMODEM-G receiver: "G" for block 0 and for the data, nothing for the
// data blocks, ACK for the EOT and "G" for the next block 0.
std::string StreamingReceiver(const PeerItem& item, std::size_t) {
  // A first data byte other than zero tells the block 0 that carries a name from the empty one
  // that ends the batch. Block numbers are one byte and wrap, so data block 256 would have number
  // 0 as well. Files used with this receiver must stay shorter than that.
  if (item.kind == PeerItem::Kind::kBlock) return item.number == 0 && item.data[0] != 0 ? "G" : "";
  if (item.kind == PeerItem::Kind::kEot) return kAckText + "G";
  return "";
}

TEST(BinaryUploadTest, YmodemGStreamsTheDataBlocksBackToBack) {
  struct Case {
    const char* name;
    bool g_waiting;  // the receiver's first "G" is there before the upload
  };
  const Case cases[] = {
      {.name = "G after the start", .g_waiting = false},
      {.name = "G already waiting", .g_waiting = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UploadRun run(false, StreamingReceiver);
    const std::string file = Pattern(5000);
    run.rig.dir.Write("G.BIN", file);
    if (c.g_waiting) {
      run.rig.Receive("G");
    } else {
      run.StartWith("G");
    }
    run.Run(kProtocolYmodemG, "G.BIN");
    EXPECT_EQ(run.peer.Summary(), "B0 B1 B2 B3 B4 B5 E B0");
    // Nothing was answered between the data blocks: they follow each other
    // as fast as the line takes them.
    const Nanos first = NthBlock(run.peer, 1)->at;
    const Nanos last = NthBlock(run.peer, 5)->at;
    // Index 1 to 5 are the five data blocks of 5000 bytes. A wait for an answer between them would
    // run into a limit of seconds, far over 20 ms, as this receiver stays silent.
    EXPECT_LT(last - first, 20 * kMilli);
    std::string padded = file;
    padded.resize(std::size_t{5} * kLongData, '\0');
    EXPECT_EQ(run.peer.Received(), padded);
    // The empty block 0 ends the upload: a streaming receiver does not
    // acknowledge it.
    EXPECT_LT(run.ended - run.peer.items().back().at, 20 * kMilli);
    EXPECT_FALSE(run.rig.watch.Saw(kDiscontinued));
    run.ExpectPutBack();
  }
}

TEST(BinaryUploadTest, AYmodemBatchEndsWithTheEmptyBlockZeroOrQuietly) {
  struct Case {
    const char* name;
    std::uint8_t protocol;
    const char* after_eot;  // the receiver's answer to the EOT after its ACK
    Nanos esc_at;           // after the start; 0: no key
    const char* summary;
    // The rows that get no proper request end by the 12-second limit, which may run out up to a
    // second early. Noise neither ends the wait nor makes it longer.
    Nanos lasts_at_least;  // from the EOT to the end
    Nanos lasts_at_most;
  };
  const Case cases[] = {
      {.name = "asked for: the empty block 0 ends it",
       .protocol = kProtocolYmodem,
       .after_eot = "C",
       .esc_at = 0,
       .summary = "B0 B1 E B0",
       .lasts_at_least = 0,
       .lasts_at_most = 100 * kMilli},
      {.name = "YMODEM-G, asked for",
       .protocol = kProtocolYmodemG,
       .after_eot = "G",
       .esc_at = 0,
       .summary = "B0 B1 E B0",
       .lasts_at_least = 0,
       .lasts_at_most = 100 * kMilli},
      {.name = "cancelled by the receiver instead",
       .protocol = kProtocolYmodem,
       .after_eot = "\x18",
       .esc_at = 0,
       .summary = "B0 B1 E",
       .lasts_at_least = 0,
       .lasts_at_most = 100 * kMilli},
      {.name = "noise is no request",
       .protocol = kProtocolYmodem,
       .after_eot = "\x15xyz",
       .esc_at = 0,
       .summary = "B0 B1 E",
       .lasts_at_least = 11 * kSecond,
       .lasts_at_most = 12 * kSecond + 100 * kMilli},
      {.name = "never asked for",
       .protocol = kProtocolYmodem,
       .after_eot = "",
       .esc_at = 0,
       .summary = "B0 B1 E",
       .lasts_at_least = 11 * kSecond,
       .lasts_at_most = 12 * kSecond + 100 * kMilli},
      {.name = "YMODEM-G, never asked for",
       .protocol = kProtocolYmodemG,
       .after_eot = "",
       .esc_at = 0,
       .summary = "B0 B1 E",
       .lasts_at_least = 11 * kSecond,
       .lasts_at_most = 12 * kSecond + 100 * kMilli},
      {.name = "ESC while waiting for the request",
       .protocol = kProtocolYmodem,
       .after_eot = "",
       .esc_at = 2 * kSecond,
       .summary = "B0 B1 E",
       .lasts_at_least = kSecond,
       .lasts_at_most = 2 * kSecond + 100 * kMilli},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool streaming = c.protocol == kProtocolYmodemG;
    const std::string request = streaming ? "G" : "C";
    UploadRun run(false, [&](const PeerItem& item, std::size_t) -> std::string {
      // The order of these tests matters. The EOT is answered first, then the other items that are
      // no blocks are sorted out before data[0] is read, and the empty block 0 is caught before
      // the test for number 0 could take it for a header.
      if (item.kind == PeerItem::Kind::kEot) return kAckText + c.after_eot;
      // The empty block 0 is acknowledged, too late to matter.
      if (item.kind != PeerItem::Kind::kBlock || item.data[0] == 0) return kAckText;
      // A YMODEM receiver acknowledges block 0 and then asks for the data, while a streaming one
      // only sends its "G" and leaves the data blocks unanswered.
      if (item.number == 0) return streaming ? request : kAckText + request;
      return streaming ? "" : kAckText;
    });
    // The text must not begin with a zero byte, because the responder takes such a block for the
    // empty block 0. Pattern would not do here, as its first byte is 0.
    run.rig.dir.Write("A.TXT", "a short file");
    run.StartWith(request);
    // The key is set from the start but the duration is measured from the EOT, which goes out a
    // little later. The ESC row therefore asks for only one second at least, with the key at two.
    if (c.esc_at != 0) run.rig.Key(testing::kKeyEsc, run.rig.clock.Peek() + c.esc_at);
    run.Run(c.protocol, "A.TXT");
    EXPECT_EQ(run.peer.Summary(), c.summary);
    Nanos eot_at = 0;
    for (const PeerItem& item : run.peer.items()) {
      if (item.kind == PeerItem::Kind::kEot) eot_at = item.at;
    }
    EXPECT_GE(run.ended - eot_at, c.lasts_at_least);
    EXPECT_LE(run.ended - eot_at, c.lasts_at_most);
    // The file went: no message, nothing cancelled.
    EXPECT_FALSE(run.rig.watch.Saw(kDiscontinued));
    // Once the EOT is acknowledged the file counts as sent, so ESC or a CAN during the wait for
    // the next request ends the batch without CANs and with the notice of a complete upload.
    EXPECT_EQ(run.CanCount(), 0u);
    EXPECT_EQ(run.rig.notices.notice, "upload A.TXT complete, 12 bytes");
    run.ExpectPutBack();
  }
}

TEST(BinaryUploadTest, FromTheMenuTheProtocolAndTheNameAreAskedFirst) {
  struct Case {
    const char* name;
    const char* protocol_key;  // typed at the protocol menu; "" for ESC
    bool name_typed;           // else ESC at the file-name prompt
    const char* summary;
  };
  const Case cases[] = {
      {.name = "CRC, the name typed", .protocol_key = "2", .name_typed = true, .summary = "B1 E"},
      {.name = "ESC at the protocol menu", .protocol_key = "", .name_typed = false, .summary = ""},
      {.name = "ESC at the name", .protocol_key = "2", .name_typed = false, .summary = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 1 so that the 0 expected below can only come from the upload. The responder copies
    // the value while blocks are going out, since it may be different again afterwards.
    std::uint8_t show_duplicates = 1;
    UploadRun* self = nullptr;
    UploadRun run(false, [&](const PeerItem& item, std::size_t index) {
      show_duplicates = self->rig.sys.transfer.show_duplicates;
      return TakeEverything()(item, index);
    });
    self = &run;
    run.rig.dir.Write("DATA.BIN", Pattern(100));
    // The terminal's text under the windows comes back after them.
    for (int row = 0; row < 12; ++row) PrintString(run.rig.sys, kTerminalText);
    const std::string before = Screen(run.rig);
    // All keys are queued before BinaryUpload runs, and the menu and the prompt take them in this
    // order. An empty protocol_key means a single ESC, which leaves the protocol menu before a
    // name is asked for.
    if (*c.protocol_key == 0) {
      run.rig.Key(testing::kKeyEsc);
    } else {
      run.rig.Type(c.protocol_key);
      run.rig.Key(testing::kKeyHome);  // the field offers the last pattern
      if (c.name_typed) {
        run.rig.Type("DATA.BIN");
        run.rig.Key(testing::kKeyEnter);
      } else {
        run.rig.Key(testing::kKeyEsc);
      }
    }
    run.StartWith("C");
    BinaryUpload(run.rig.sys);
    // The same wait as at the end of Run, which this test does not use because BinaryUpload itself
    // asks for the protocol and the name.
    run.rig.machine.WaitUntil(run.rig.clock.Now() + 50 * kMilli);

    EXPECT_EQ(run.peer.Summary(), c.summary);
    EXPECT_TRUE(run.rig.watch.Saw(" Binary upload"));
    // The name prompt must have been shown exactly when a protocol was chosen, so the row with ESC
    // at the menu also checks that it stays away.
    EXPECT_EQ(run.rig.watch.Saw(" Please input the file name"), *c.protocol_key != 0);
    if (c.name_typed) {
      // An upload from the menu leaves the duplicate count off row 6.
      EXPECT_EQ(show_duplicates, 0);
      EXPECT_FALSE(run.rig.watch.Saw("blocks No. error"));
    }
    EXPECT_EQ(Screen(run.rig), before);
    run.ExpectPutBack();
  }
}

}  // namespace
}  // namespace kvt
