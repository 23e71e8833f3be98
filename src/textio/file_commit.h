#ifndef VORNA_TEXTIO_FILE_COMMIT_H_
#define VORNA_TEXTIO_FILE_COMMIT_H_

// The atomic commit of replacement files, and the identity of files (the
// same device and inode).

#include <span>
#include <string_view>

#include "textio/native_file.h"
#include "textio/text_file.h"

// Opens the file for writing as the replacement of the file at its path: the
// bytes go to a new temporary file beside it, and the file at the path stays
// as it is until CommitFiles puts the new one in its place in one step. The
// error numbers are those of an open for writing on the same path (3 when a
// folder of the path is missing, 5 for a folder or a file that may not be
// written).
// Closing the file any other way (CloseFile, another open, its destruction)
// removes the temporary file and leaves the file at the path as it was.
// Where the file system allows, the temporary file has no name until the
// commit (native_file.h); kind chooses a named one (tests).
void OpenReplacement(TextFile& file,
                     TemporaryKind kind = TemporaryKind::kUnnamedWherePossible);
// Closes the files as CloseFile does and, when no error is pending after
// their waiting bytes are passed on, puts each replacement in place of the
// file at its path (a symbolic link there is replaced, wherever it points,
// never followed), then shows completionLine (none when empty) and a line
// end on ConsoleOut. A file that is no replacement is closed.
//
// One moment decides: the renames and the queueing of completionLine are
// one step for the ending signals (held back across it, with no write that
// waits). A signal before that step leaves every file at its path as it
// was; one during it is taken after it, when the new files are in place and
// the line waits in ConsoleOut, which the signal's end passes on. On an
// error every replacement not yet in place is removed and the line is not
// shown; a rename that fails after others leaves those in place.
// REQUIRES: completionLine fits ConsoleOut's buffer with its line end.
void CommitFiles(std::span<TextFile* const> files, std::string_view completionLine);

// True when the open disk file is the file at path (the same device and
// inode, following symbolic links); false when nothing is there.
bool IsFileAtPath(const TextFile& file, std::string_view path);
// True when both paths name one existing file (each cut as AssignPath cuts).
bool PathsNameOneFile(std::string_view a, std::string_view b);
// True when the two open disk files are the same file.
bool IsSameFile(const TextFile& a, const TextFile& b);

#endif  // VORNA_TEXTIO_FILE_COMMIT_H_
