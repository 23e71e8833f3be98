/*
 * Splits a StopContext into its file part and its detail, throws both in a HandledProgramStop, and
 * joins them again from a caught ProgramStop.
 */
#include "stops/handled_stop.h"

void HandledStop(StopKind kind, const StopContext& context) {
  HandledProgramStop stop;
  stop.exitCode = kExitHandledStop;
  stop.kind = TextStopKind::kHandled;
  stop.context = context;
  stop.handledKind = kind;
  stop.detail = context;
  throw stop;
}

void ErrorStop(int n, const StopContext& context, std::source_location where) {
  HandledProgramStop stop;
  stop.exitCode = n;
  stop.where = where;
  stop.context = context;
  stop.detail = context;
  throw stop;
}

StopContext ContextOf(const ProgramStop& stop) {
  StopContext context;
  static_cast<TextStopContext&>(context) = stop.context;
  // The pointer form of the cast yields null instead of throwing, so a plain ProgramStop keeps the
  // default detail, such as captionLine 0.
  if (const auto* upper = dynamic_cast<const HandledProgramStop*>(&stop)) {
    static_cast<StopDetail&>(context) = upper->detail;
  }
  return context;
}
