// How a binary download ended, told once its window has closed: the file
// complete with its byte count, kept incomplete, or the download
// discontinued with the reason in a few words.
#include <algorithm>
#include <string_view>

#include "platform/file_slots.h"
#include "system/system.h"
#include "transfer/byte_count.h"
#include "transfer/download_run.h"
#include "transfer/transfer_outcome.h"
#include "transfer/transfer_state.h"

namespace kvt {

namespace {

std::string_view ReasonWords(const DownloadRun& run) {
  switch (run.end) {
    case DownloadEnd::kFileComplete:
    case DownloadEnd::kShort:
      return {};
    case DownloadEnd::kNoFile:
      return "the sender sent no file";
    case DownloadEnd::kCancelled:
      return "cancelled";
    case DownloadEnd::kNameRefused:
      return "name refused";
    case DownloadEnd::kNameTooLong:
      return "name too long";
    case DownloadEnd::kNamedLikeBackup:
      return "the file is named like its own backup";
    case DownloadEnd::kNotMovedAside:
      return "the old file could not be moved aside";
    case DownloadEnd::kCreateFailed:
      return run.failure_size != 0 ? run.Failure() : "the file could not be created";
    case DownloadEnd::kTooManyErrors:
      return "too many errors";
    case DownloadEnd::kTimedOut:
      return "no answer from the sender";
    case DownloadEnd::kTooManyRepeats:
      return "too many repeated blocks";
    case DownloadEnd::kOutOfStep:
      return "block out of sequence";
    case DownloadEnd::kSenderCancelled:
      return "cancelled by the sender";
    case DownloadEnd::kSenderGone:
      return "the sender went away";
    case DownloadEnd::kDataError:
      return "data error";
    case DownloadEnd::kWriteFailed:
      return run.failure_size != 0 ? run.Failure() : "the file could not be written";
    case DownloadEnd::kBeyondLength:
      return "more data than announced";
  }
  return {};
}

// The outcome of a batch before any file's block 0 names no file: the
// name record still holds the caller's name, or the last file's, whose own
// outcome has been told.
void ReportUnnamed(System& sys, std::string_view reason) {
  CurrentFileName& record = sys.platform.current_file_name;
  const CurrentFileName kept = record;
  record.name.fill(0);
  record.length = 0;
  ReportTransferDiscontinued(sys, TransferDirection::kDownload, reason);
  record = kept;
}

}  // namespace

void KeepFailure(System& sys, DownloadRun& run) {
  const std::string_view words = FileFailureReason(sys);
  const std::size_t n = std::min(words.size(), run.failure.size());
  std::copy_n(words.data(), n, run.failure.data());
  run.failure_size = static_cast<std::uint8_t>(n);
}

void ReportDownloadEnd(System& sys, const DownloadRun& run, std::uint8_t phase) {
  const TransferState& t = sys.transfer;
  const std::uint64_t bytes = ByteCountValue(t.byte_count);
  if (run.eot_refused || run.end == DownloadEnd::kShort) {
    ReportTransferIncomplete(sys, bytes, ByteCountValue(t.announced_length));
    return;
  }
  if (run.end == DownloadEnd::kFileComplete) {
    // A batch's files told theirs at their EOT.
    if (phase == kBatchNone) ReportTransferComplete(sys, TransferDirection::kDownload, bytes);
    return;
  }
  if (run.end == DownloadEnd::kWriteFailed && !run.damaged_file) {
    // The file stays as far as it came.
    std::array<char, 128> text{};
    const std::string_view reason = run.Failure().empty() ? "write failed" : run.Failure();
    const std::string_view kept = ", incomplete file kept";
    const std::size_t n = std::min(reason.size(), text.size() - kept.size());
    std::copy_n(reason.data(), n, text.data());
    std::copy(kept.begin(), kept.end(), text.data() + n);
    ReportTransferDiscontinued(sys, TransferDirection::kDownload,
                               std::string_view(text.data(), n + kept.size()));
    return;
  }
  if (phase == kBatchHeader) {
    ReportUnnamed(sys, ReasonWords(run));
    return;
  }
  ReportTransferDiscontinued(sys, TransferDirection::kDownload, ReasonWords(run));
}

}  // namespace kvt
