#include "tools/save_notice.h"

#include <algorithm>
#include <span>

#include "core/status_line.h"
#include "host/dos/name_codec.h"
#include "platform/platform_state.h"

namespace kvt {
namespace {

void Put(SaveNotice& notice, std::string_view part) {
  const std::size_t n = std::min(part.size(), notice.text.size() - notice.text_size);
  std::copy_n(part.data(), n, notice.text.data() + notice.text_size);
  notice.text_size += n;
}

// The name in UTF-8; one that does not convert goes in byte for byte, and
// the notice shows what is no character as "?".
void PutName(SaveNotice& notice, const std::uint8_t* name) {
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(kFileNameBufferSize) && name[length] != 0) ++length;
  std::array<char, std::size_t{kFileNameBufferSize} * 3> utf8{};
  host::NameCodec codec;
  const int n = codec.ToHost(std::span(name, length), utf8);
  if (n >= 0) {
    Put(notice, {utf8.data(), static_cast<std::size_t>(n)});
  } else {
    Put(notice, {reinterpret_cast<const char*>(name), length});
  }
}

}  // namespace

SaveNotice ShowSaveFailure(System& sys, const std::uint8_t* name, std::string_view reason) {
  SaveNotice notice;
  PutName(notice, name);
  Put(notice, " not saved: ");
  Put(notice, reason);
  ShowUserNotice(sys, notice.Text());
  return notice;
}

}  // namespace kvt
