/*
 * Builds the one-line account of how a transfer ended and shows it as a notice. Each report
 * function wraps the shared outcome in sys.transfer in an OutcomeText, which empties the old text,
 * then appends the direction, the file name and its own ending. Publish comes last because it
 * shows the text through a view of that same outcome, so nothing may be appended after it.
 */
#include "transfer/transfer_outcome.h"

#include <algorithm>
#include <cstdio>

#include "platform/name_text.h"
#include "system/system.h"
#include "widgets/status_line.h"

namespace kvt {

namespace {

// The outcome's text built in place; what does not fit is left off.
class OutcomeText {
 public:
  explicit OutcomeText(TransferOutcome& o) : o_(o) { o_.text_size = 0; }

  void Put(std::string_view part) {
    // The room left shrinks as text_size grows. With 250 of the 256 bytes used, a 10-byte part
    // loses its last 4, and later parts add nothing.
    const std::size_t n = std::min(part.size(), o_.text.size() - o_.text_size);
    std::copy_n(part.data(), n, o_.text.data() + o_.text_size);
    o_.text_size += n;
  }
  void PutNumber(std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so 24 places also hold the terminating zero.
    std::array<char, 24> digits{};
    const int n =
        std::snprintf(digits.data(), digits.size(), "%llu", static_cast<unsigned long long>(value));
    // A negative result from snprintf counts as length 0, so no digits are added.
    Put({digits.data(), static_cast<std::size_t>(std::max(n, 0))});
  }

 private:
  TransferOutcome& o_;
};

std::string_view DirectionWord(TransferDirection direction) {
  return direction == TransferDirection::kDownload ? "download" : "upload";
}

// The name of the current file name record, after a blank; nothing when
// there is no name yet.
void PutFileName(System& sys, OutcomeText& text) {
  const CurrentFileName& record = sys.platform.current_file_name;
  if (record.name[0] == 0) return;
  // Sized at three output bytes for each byte of the name buffer.
  std::array<char, std::size_t{kFileNameBufferSize} * 3> utf8{};
  text.Put(" ");
  text.Put({utf8.data(), NameForUser(record.name.data(), utf8)});
}

void Publish(System& sys, TransferOutcome& o, TransferResult result, TransferDirection direction,
             std::uint64_t bytes) {
  o.result = result;
  o.direction = direction;
  o.bytes = bytes;
  ShowUserNotice(sys, o.Text());
}

}  // namespace

void ReportTransferComplete(System& sys, TransferDirection direction, std::uint64_t bytes) {
  TransferOutcome& o = sys.transfer.outcome;
  OutcomeText text(o);
  text.Put(DirectionWord(direction));
  PutFileName(sys, text);
  text.Put(" complete, ");
  text.PutNumber(bytes);
  text.Put(" bytes");
  Publish(sys, o, TransferResult::kComplete, direction, bytes);
}

void ReportTransferIncomplete(System& sys, std::uint64_t bytes, std::uint64_t announced) {
  TransferOutcome& o = sys.transfer.outcome;
  OutcomeText text(o);
  text.Put(DirectionWord(TransferDirection::kDownload));
  PutFileName(sys, text);
  text.Put(": ");
  text.PutNumber(bytes);
  text.Put(" of ");
  text.PutNumber(announced);
  text.Put(" bytes, incomplete");
  Publish(sys, o, TransferResult::kIncomplete, TransferDirection::kDownload, bytes);
}

void ReportTransferDiscontinued(System& sys, TransferDirection direction, std::string_view reason) {
  TransferOutcome& o = sys.transfer.outcome;
  OutcomeText text(o);
  text.Put(DirectionWord(direction));
  PutFileName(sys, text);
  text.Put(" discontinued");
  if (!reason.empty()) {
    text.Put(": ");
    text.Put(reason);
  }
  // The byte count is recorded as 0 here, however much had gone over the line.
  Publish(sys, o, TransferResult::kDiscontinued, direction, 0);
}

}  // namespace kvt
