#include "platform/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "system/system.h"

namespace kvt {
namespace {

struct Row {
  std::vector<std::string> arguments;
  int maximum;
  std::size_t room;  // destination size
  int result;
  std::string stored;  // what the destination holds, CR included
};

TEST(ReadCommandTail, CopiesTheTailWithoutBlanks) {
  const Row rows[] = {
      {{" ABC "}, 80, 84, 0, "ABC\r"},  // a blank, three letters and a blank
      {{}, 80, 84, 1, ""},              // the empty tail
      {{"A", "B", "C"}, 80, 84, 0, "ABC\r"},
      {{"ABC"}, 4, 84, 0, "ABC\r"},  // the CR is the fourth byte examined
      {{"ABC"}, 3, 84, 2, "ABC"},    // three examined, no CR yet
      {{"A B C"}, 3, 84, 2, "AB"},   // blanks count toward the maximum
      {{"ABCDEF"}, 80, 2, 2, "AB"},  // the destination ends first
      {{"ABC"}, 80, 3, 2, "ABC"},    // no room left for the CR
      {{std::string(126, 'X')}, 200, 200, 0, std::string(126, 'X') + "\r"},
      {{std::string(126, 'X')}, 126, 200, 2, std::string(126, 'X')},
  };
  host::FakeClock clock;
  host::Machine machine{clock};
  for (const Row& row : rows) {
    host::PosixDos dos(machine, {}, row.arguments);
    host::VideoMemory video;
    host::AbsentParts absent;
    System sys{Host{.clock = clock,
                    .machine = machine,
                    .dos = dos,
                    .video = video,
                    .keyboard = absent.keyboard,
                    .status = absent.status,
                    .charset = absent.charset,
                    .port_opener = absent.port_opener}};
    // Exactly the room given, so a write beyond it shows in the sanitizer run.
    std::vector<std::uint8_t> destination(row.room, 0xEE);
    CommandTailResult r = ReadCommandTail(sys, destination, row.maximum);
    std::string label = row.arguments.empty() ? "<none>" : row.arguments[0];
    EXPECT_EQ(r.result, row.result) << label << " max " << row.maximum;
    std::string stored(destination.begin(), destination.begin() + row.stored.size());
    EXPECT_EQ(stored, row.stored) << label;
    int expected_count = static_cast<int>(row.stored.size()) - (row.result == 0 ? 1 : 0);
    EXPECT_EQ(r.count, expected_count) << label;
    if (row.stored.size() < destination.size()) {
      EXPECT_EQ(destination[row.stored.size()], 0xEE) << label;  // nothing written behind
    }
  }
}

}  // namespace
}  // namespace kvt
