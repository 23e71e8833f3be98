#include "sami/document_frame.h"

#include <algorithm>
#include <cstddef>

#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/file_commit.h"
#include "textio/limits.h"
#include "textio/text_bytes.h"
#include "stops/handled_stop.h"

namespace {

// Copies the lines of an open file into out, each with a line end. With
// skipBlanks, the blanks and line ends before every line are skipped, so no
// empty line and no indentation is copied; without, the lines are copied as
// they stand.
template <std::size_t N>
void CopyLines(TextFile& from, ByteSink& out, bool skipBlanks) {
  BoundedString<N> line;
  for (;;) {
    bool ended = skipBlanks ? SeekEndOfData(from) : EndOfData(from);
    CheckIo();
    if (ended) return;
    ReadLine(from, line);
    CheckIo();
    out.Write(line.view());
    out.Write(kLineEndBytes);
  }
}

// The template and the intro file are opened after the output; one that
// has become the output since the source dialogue looked is not copied.
void StopIfItIsTheOutput(const TextFile& input, const TextFile& out) {
  if (IsSameFile(input, out) || IsFileAtPath(input, out.path.view())) {
    StopOnOutputIsInput(out.path.view(), input.path.view());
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

void CopyTemplate(TextFile& out, TemplateText& text) {
  WriteConsoleLine("");
  WriteConsoleLine("--- ecriture de la base du fichier \"smi\" --- ");
  TextFile templateFile;
  AssignPath(templateFile, kTemplatePath);
  OpenRead(templateFile);
  CheckIo();
  StopIfItIsTheOutput(templateFile, out);
  StopOnUtf16(templateFile);
  text.utf8Mark = StartMarkOf(templateFile) == FileStartMark::kUtf8;
  ReadAllData(templateFile, text.bytes);
  CheckIo();
  text.read = true;
  // A template that begins with the UTF-8 mark gives it to the output, where
  // it tells players the text is UTF-8.
  if (text.utf8Mark) WriteChecked(out, {kUtf8Mark});
  // Every line, empty lines and leading blanks kept, each cut at
  // kTemplateLineCapacity bytes (the rest of a longer line is dropped).
  const std::string_view data = text.bytes;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t length = LineLength(data, at);
    WriteLineChecked(out, {data.substr(at, std::min(length, kTemplateLineCapacity))});
    at = AfterLineEnd(data, at + length);
  }
  CloseFile(templateFile);
  CheckIo();
  WriteConsoleLine("");
  WriteConsoleLine("  ** base du fichier \"smi\" ecrite");
}

const std::string& TemplateBytes(TemplateText& text) {
  if (text.read) return text.bytes;
  TextFile file;
  AssignPath(file, kTemplatePath);
  OpenRead(file);
  CheckIo();
  ReadAllData(file, text.bytes);
  CheckIo();
  CloseFile(file);
  CheckIo();
  text.read = true;
  return text.bytes;
}

void IntroFileCopy::CopyInto(ByteSink& out) {
  TextFile introFile;
  AssignPath(introFile, IntroPath(name_).view());
  OpenRead(introFile);
  if (TakeIoError() == kErrorFileNotFound) {
    WriteConsoleLine("");
    WriteConsoleLine("Fichier \".int\" inexistant");
    return;
  }
  StopIfItIsTheOutput(introFile, output_);
  // The intro's own mark, if any, is skipped and never copied.
  StopOnUtf16(introFile);
  out.Write("\r\n\r\n");
  CopyLines<kIntroLineCapacity>(introFile, out, true);
  out.Write("\r\n\r\n");
  CloseFile(introFile);
  CheckIo();
}
