#ifndef VORNA_OUTPUT_RECOVERY_H_
#define VORNA_OUTPUT_RECOVERY_H_

// Repairs what a run cut short during its commit left in sortie/ (a
// journal: textio/output_journal.h), before anything else is asked: each
// song's outputs become all the old ones or all the new ones again, and
// one console line per song says which. A journal that cannot be read is
// set aside, and a line names it. Nothing is shown when there is none.
void RepairInterruptedOutputs();

#endif  // VORNA_OUTPUT_RECOVERY_H_
