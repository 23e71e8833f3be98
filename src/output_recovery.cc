/*
 * Finishes or undoes outputs left interrupted in sortie, and reports each on the console.
 * RecoverJournals does the repair and returns one record per journal it dealt with. RepairLine
 * then words each record according to its repair.
 */
#include "output_recovery.h"

#include <string>
#include <string_view>
#include <vector>

#include "output_format.h"
#include "textio/checked_write.h"
#include "textio/output_journal.h"

namespace {

std::string RepairLine(const JournalRecovery& recovery) {
  const std::string song = "\"" + recovery.set + "\"";
  switch (recovery.repair) {
    case JournalRepair::kFinished:
      return " ** Reprise : la sortie interrompue de " + song +
             " est achevee (les nouveaux fichiers)";
    case JournalRepair::kUndone:
      return " ** Reprise : la sortie interrompue de " + song +
             " est annulee (les fichiers precedents)";
    case JournalRepair::kSetAside:
      return " ** Attention : journal illisible \"" + recovery.journalPath +
             "\" mis de cote sous \"" + recovery.setAsidePath + "\"";
    // Leaves the switch for the return below it, the one message that carries the error number.
    case JournalRepair::kFailed:
      break;
  }
  return " ** Attention : la sortie interrompue de " + song +
         " n'a pas pu etre reprise (erreur " + std::to_string(recovery.error) +
         ") : son journal \"" + recovery.journalPath + "\" reste en place";
}

}  // namespace

void RepairInterruptedOutputs() {
  std::vector<std::string_view> extensions;
  // Every format's extension is passed, since this run's choice of formats says nothing about the
  // interrupted one's.
  for (const OutputFormatName& format : kOutputFormats) extensions.push_back(format.extension);
  for (const JournalRecovery& recovery : RecoverJournals("sortie", extensions)) {
    WriteConsoleLine(RepairLine(recovery));
  }
}
