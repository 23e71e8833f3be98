#include "sami/document_frame.h"

#include "frontend/console_line.h"

namespace {

void WriteLineEnds(TextFile& out, int count) {
  for (int i = 0; i < count; ++i) {
    WriteLineEnd(out);
    CheckIo();
  }
}

}  // namespace

void CopyTemplate(TextFile& out) {
  WriteConsoleLine("");
  WriteConsoleLine("--- ecriture de la base du fichier \"smi\" --- ");
  TextFile templateFile;
  AssignPath(templateFile, "standard.smi");
  OpenRead(templateFile);
  CheckIo();
  BoundedString<150> line;
  // The plain end test skips nothing, so empty lines and leading blanks of
  // the template are kept.
  while (!EndOfData(templateFile)) {
    CheckIo();
    ReadLine(templateFile, line);
    CheckIo();
    WriteText(out, line.view());
    WriteLineEnd(out);
    CheckIo();
  }
  CheckIo();
  CloseFile(templateFile);
  CheckIo();
  WriteConsoleLine("");
  WriteConsoleLine("  ** base du fichier \"smi\" ecrite");
}

void InsertIntro(TextFile& out, const BoundedString<255>& name) {
  BoundedString<255> path("entree/");
  path.Append(name.view());
  path.Append(".int");
  TextFile introFile;
  AssignPath(introFile, path.view());
  OpenRead(introFile);
  if (TakeIoError() == kErrorFileNotFound) {
    WriteConsoleLine("");
    WriteConsoleLine("Fichier \".int\" inexistant");
    return;
  }
  OpenAppend(out);
  CheckIo();
  WriteLineEnds(out, 2);
  BoundedString<255> line;
  // Blanks and control bytes before every line, the first included, are
  // skipped: no empty line and no indentation reaches the output.
  while (!SeekEndOfData(introFile)) {
    CheckIo();
    ReadLine(introFile, line);
    CheckIo();
    WriteText(out, line.view());
    WriteLineEnd(out);
    CheckIo();
  }
  CheckIo();
  WriteLineEnds(out, 2);
  CloseFile(introFile);
  CheckIo();
}

void CloseDocument(TextFile& out) {
  WriteLineEnd(out);
  CheckIo();
  WriteText(out, "</body></sami>");
  WriteLineEnd(out);
  CheckIo();
}
