// Children of a run without a terminal: the child reads nothing (its input
// is /dev/null) and what it writes, on its output and its error alike,
// comes through a pipe to the terminal window as it comes, made Shift-JIS
// with CR LF line ends (ChildText).
#pragma once

#include "host/dos/child_runner.h"
#include "host/machine/machine.h"
#include "host/video/cp932_table.h"

namespace kvt::host {

class HeadlessChildRunner final : public ChildRunner {
 public:
  HeadlessChildRunner(Machine& machine, const Cp932Table& table)
      : machine_(machine), table_(table) {}

  DosResult<std::uint16_t> Run(const ChildCommand& command, ChildOutput& output) override;

 private:
  Machine& machine_;
  const Cp932Table& table_;
};

}  // namespace kvt::host
