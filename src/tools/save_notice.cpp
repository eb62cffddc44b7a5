#include "tools/save_notice.h"

#include <algorithm>
#include <array>

#include "platform/name_text.h"
#include "platform/platform_state.h"
#include "widgets/status_line.h"

namespace kvt {
namespace {

void Put(SaveNotice& notice, std::string_view part) {
  const std::size_t n = std::min(part.size(), notice.text.size() - notice.text_size);
  std::copy_n(part.data(), n, notice.text.data() + notice.text_size);
  notice.text_size += n;
}

void PutName(SaveNotice& notice, const std::uint8_t* name) {
  std::array<char, std::size_t{kFileNameBufferSize} * 3> utf8{};
  Put(notice, {utf8.data(), NameForUser(name, utf8)});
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
