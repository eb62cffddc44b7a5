// Columns a terminal gives a character, as the C library's UTF-8 locale
// says (terminals and tmux go by the same table). Without that locale, the
// wide blocks of CP932 by their ranges. Made only while tables are built:
// it switches the calling thread's locale for its lifetime.
#pragma once

#include <locale.h>

#include <cwchar>

namespace kvt::host {

class WidthOracle {
 public:
  WidthOracle() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    if (locale_ != nullptr) previous_ = uselocale(locale_);
  }
  ~WidthOracle() {
    if (locale_ == nullptr) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  WidthOracle(const WidthOracle&) = delete;
  WidthOracle& operator=(const WidthOracle&) = delete;

  // 1 or 2, or 0 and -1 for what takes no column of its own.
  int Width(char32_t c) const {
    if (locale_ != nullptr) return wcwidth(static_cast<wchar_t>(c));
    bool wide = (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
                (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
  }

 private:
  locale_t locale_;
  locale_t previous_ = nullptr;
};

}  // namespace kvt::host
