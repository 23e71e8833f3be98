#include "sami/document_frame.h"

#include <cstddef>

#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/file_commit.h"
#include "textio/limits.h"
#include "stops/handled_stop.h"

namespace {

// Copies the lines of an open file into out, each with a line end. With
// skipBlanks, the blanks and line ends before every line are skipped, so no
// empty line and no indentation is copied; without, the lines are copied as
// they stand.
template <std::size_t N>
void CopyLines(TextFile& from, TextFile& out, bool skipBlanks) {
  BoundedString<N> line;
  for (;;) {
    bool ended = skipBlanks ? SeekEndOfData(from) : EndOfData(from);
    CheckIo();
    if (ended) return;
    ReadLine(from, line);
    CheckIo();
    WriteLineChecked(out, {line.view()});
  }
}

// The template and the intro file are opened after the output; one that
// has become the output since the source dialogue looked is not copied.
void StopIfItIsTheOutput(const TextFile& input, const TextFile& out) {
  if (IsSameFile(input, out) || IsFileAtPath(input, out.path().view())) {
    StopOnOutputIsInput(out.path().view(), input.path().view());
  }
}

}  // namespace

BoundedString<255> IntroPath(const BoundedString<255>& name) {
  BoundedString<255> path("entree/");
  path.Append(name.view());
  path.Append(".int");
  return path;
}

void StopOnOutputIsInput(std::string_view output, std::string_view input) {
  StopContext context;
  context.file = output;
  context.other = input;
  HandledStop(StopKind::kOutputIsInput, context);
}

void CopyTemplate(TextFile& out) {
  WriteConsoleLine("");
  WriteConsoleLine("--- ecriture de la base du fichier \"smi\" --- ");
  TextFile templateFile;
  AssignPath(templateFile, kTemplatePath);
  OpenRead(templateFile);
  CheckIo();
  StopIfItIsTheOutput(templateFile, out);
  StopUnlessText(templateFile);
  // A template that begins with the UTF-8 mark gives it to the output, where
  // it tells players the text is UTF-8.
  if (StartMarkOf(templateFile) == FileStartMark::kUtf8) {
    WriteChecked(out, {kUtf8Mark});
  }
  // Empty lines and leading blanks of the template are kept.
  CopyLines<kTemplateLineCapacity>(templateFile, out, false);
  CloseFile(templateFile);
  CheckIo();
  WriteConsoleLine("");
  WriteConsoleLine("  ** base du fichier \"smi\" ecrite");
}

void InsertIntro(TextFile& out, const BoundedString<255>& name) {
  TextFile introFile;
  AssignPath(introFile, IntroPath(name).view());
  OpenRead(introFile);
  if (TakeIoError() == kErrorFileNotFound) {
    WriteConsoleLine("");
    WriteConsoleLine("Fichier \".int\" inexistant");
    return;
  }
  StopIfItIsTheOutput(introFile, out);
  // The intro's own mark, if any, is skipped and never copied.
  StopUnlessText(introFile);
  OpenAppend(out);
  CheckIo();
  WriteLineChecked(out, {});
  WriteLineChecked(out, {});
  CopyLines<kIntroLineCapacity>(introFile, out, true);
  WriteLineChecked(out, {});
  WriteLineChecked(out, {});
  CloseFile(introFile);
  CheckIo();
}

void CloseDocument(TextFile& out) {
  WriteLineChecked(out, {});
  WriteLineChecked(out, {"</body></sami>"});
}
