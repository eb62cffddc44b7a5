/*
 * Cuts the raw tail and program name of a load-and-execute call into host arguments, keeping no
 * state between calls. TailText and NamesCommandInterpreter scan DOS bytes, while ShellArguments
 * and TailWords scan converted text.
 */
#include "host/dos/exec_command.h"

#include "host/dos/dos_paths.h"
#include "host/dos/name_codec.h"

namespace kvt::host {
namespace {

constexpr std::uint8_t kCr = '\r';
constexpr std::string_view kInterpreter = "COMMAND.COM";

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

constexpr std::uint8_t Upper(std::uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 'a' + 'A') : b;
}

}  // namespace

DosName TailText(std::span<const std::uint8_t> tail) {
  if (tail.empty()) return {};
  const std::span<const std::uint8_t> rest = tail.subspan(1);
  // The length byte may claim more than is there: 5 before two bytes counts as 2, which keeps the
  // scan inside the tail.
  const std::size_t length = tail[0] < rest.size() ? tail[0] : rest.size();
  std::size_t end = 0;
  while (end < length && rest[end] != kCr) ++end;
  return rest.first(end);
}

bool NamesCommandInterpreter(DosName name) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsSjisLead(name[i]) && i + 1 < name.size()) {
      ++i;  // the trail byte belongs to its character, 5Ch or not
    } else if (IsSeparator(name[i]) || name[i] == ':') {
      start = i + 1;
    }
  }
  const DosName last = name.subspan(start);
  // "C:\COMMAND.COM" leaves start at 3 and 11 bytes here; equal sizes keep the loop's index inside
  // both names.
  if (last.size() != kInterpreter.size()) return false;
  for (std::size_t i = 0; i < last.size(); ++i) {
    if (Upper(last[i]) != static_cast<std::uint8_t>(kInterpreter[i])) return false;
  }
  return true;
}

std::vector<std::string> TailWords(std::string_view text) {
  std::vector<std::string> words;
  // Blanks are skipped before each word, so every pass removes at least one character and no word
  // is empty.
  for (text = SkipBlanks(text); !text.empty(); text = SkipBlanks(text)) {
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

std::vector<std::string> ShellArguments(std::string_view text) {
  const std::string_view tail = SkipBlanks(text);
  // No blank is needed after the switch: "/Cdir a" gives "-c" and "dir a", the command staying one
  // argument.
  if (tail.size() >= 2 && tail[0] == '/' && (tail[1] == 'C' || tail[1] == 'c')) {
    return {"-c", std::string(SkipBlanks(tail.substr(2)))};
  }
  return TailWords(tail);
}

}  // namespace kvt::host
