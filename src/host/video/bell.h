// Something the user hears: the terminal bell, or a counter when nobody
// listens. The speaker ports and the keyboard (a character that cannot be
// typed) ring it.
#pragma once

namespace kvt::host {

class Bell {
 public:
  virtual ~Bell() = default;
  virtual void Ring() = 0;
};

}  // namespace kvt::host
