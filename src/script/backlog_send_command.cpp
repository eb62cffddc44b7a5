/*
 * Ties BLSEND to SendBacklog: the run step makes one call and reports done at once, never pending
 * or failed.
 */
#include "script/backlog_send_command.h"

#include "script/handler_contract.h"
#include "system/system.h"
#include "tools/send_backlog.h"

namespace kvt {

namespace {

Outcome RunBlsend(System& sys, const NoOperand&) {
  SendBacklog(sys);
  return StepDone();
}

}  // namespace

constinit const CommandHandler kBlsendHandler = MakeHandler<NoOperand, ParseNoOperand, RunBlsend>();

}  // namespace kvt
