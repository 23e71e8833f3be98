#ifndef VORNA_WORKING_FOLDER_H_
#define VORNA_WORKING_FOLDER_H_

// The folder the program runs in, checked before the first question: a
// person started in the wrong folder (an empty one, entree/ itself, the
// folder above the song's) learns it at once and in one message, instead of
// answering the dialogue to meet an error about the first file missing.

#include <string>

// What the working folder lacks, in words for the stop: each part that is
// missing or of the wrong kind ("entree/", "color.ini (c'est un dossier)"),
// separated by ", ". Empty when entree/ is a folder and color.ini and
// standard.smi are files; sortie/ is listed only with another part, since
// alone its absence is the error that creating the output reports.
std::string MissingWorkingFolderParts();

// True when sortie exists and is no folder (a file, or a link to one):
// the outputs could never be written there.
bool OutputFolderIsAFile();

// The working folder's path, as the system gives it; empty when it cannot.
std::string WorkingFolderPath();

// The handled stops of a folder that is no working folder, and of a
// sortie that is a file, before any question; nothing when the folder is
// one.
void StopIfNoWorkingFolder();

#endif  // VORNA_WORKING_FOLDER_H_
