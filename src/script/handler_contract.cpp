/*
 * Supplies two shared handlers without operands, one failing in its parse step and one finishing
 * at once, and the parse step that leaves a text's length for RunText.
 */
#include "script/handler_contract.h"

#include "script/operands.h"
#include "system/system.h"

namespace kvt {

namespace {

std::optional<NoOperand> ParseNothingBuilt(System&) {
  return std::nullopt;
}

// Begin never gets here, since the failed parse has already given StepFail.
Outcome RunNothingBuilt(System&, const NoOperand&) {
  return StepFail();
}

Outcome RunIgnored(System&, const NoOperand&) {
  return StepDone();
}

}  // namespace

constinit const CommandHandler kNotBuilt =
    MakeHandler<NoOperand, ParseNothingBuilt, RunNothingBuilt>();
constinit const CommandHandler kIgnoredHandler =
    MakeHandler<NoOperand, ParseNoOperand, RunIgnored>();

std::optional<TextOperand> ParseTextOperand(System& sys) {
  const std::optional<int> length = ParseText(sys, TextForm::kRest, NumberEnd::kUnderscoreOnly);
  if (!length) return std::nullopt;
  return TextOperand{*length};
}

}  // namespace kvt
