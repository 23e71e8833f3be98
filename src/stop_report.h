#ifndef VORNA_STOP_REPORT_H_
#define VORNA_STOP_REPORT_H_

// The one place where the program's ends are written and waited on. Every
// stop reaches it as the ProgramStop that carries its cause; it writes the
// stop's console lines on standard output, exactly as the dialogue has them
// (the error report, "^C", the handled stops' messages), then one or two
// French lines on standard error that say what happened and what to do,
// then, when the dialogue asks for it, the wait for Enter.
//
// Nothing here allocates: the report also answers memory exhausted.

#include <string_view>

#include "textio/program_stop.h"

// Whether the program waits for Enter at its ends: in the dialogue, yes;
// with a name given on the command line (a shell, a script), never.
enum class EndWait { kWaitForEnter, kNoWait };

// Writes the stop (console lines, then its explanation on standard error)
// and, for a handled stop with kWaitForEnter, waits for Enter. Returns the
// exit code: the stop's own, or that of a stop met during the wait (the
// break, the end of the keyboard input).
int EndWithStop(const ProgramStop& stop, EndWait wait);

// After a complete run: waits for Enter with kWaitForEnter. Returns 0, or
// the exit code of a stop met during the wait.
int EndCompleteRun(EndWait wait);

// The explanation lines of a stop, as EndWithStop writes them on standard
// error; exposed for tests. Returns their length in buffer.
std::size_t ExplainStop(const ProgramStop& stop, char (&buffer)[1024]);

// The line on standard error after "Fichier inexistant": the path looked
// for.
void ExplainMissingCaptionText(std::string_view path);

#endif  // VORNA_STOP_REPORT_H_
