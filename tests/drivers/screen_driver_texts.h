// The status line and the notice the screen driver puts up on its keys,
// shared with the tests that look for them.
#pragma once

namespace kvt::test {

inline constexpr char kDriverStatus[] = "exec:/bin/sh  B9600 C8 S1 PN  回線 online  F1 menu";
inline constexpr char kDriverNotice[] = "line closed: exec:/bin/sh (exit status 0)";

}  // namespace kvt::test
