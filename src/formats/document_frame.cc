#include "formats/document_frame.h"

#include <algorithm>
#include <cstddef>

#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/file_commit.h"
#include "textio/limits.h"
#include "textio/text_bytes.h"
#include "stops/handled_stop.h"

namespace {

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

void CopyTemplate(TextFile& out, TemplateText& text) {
  WriteConsoleLine("");
  WriteConsoleLine("--- ecriture de la base du fichier \"smi\" --- ");
  TextFile templateFile;
  AssignPath(templateFile, kTemplatePath);
  OpenRead(templateFile);
  CheckIo();
  StopIfItIsTheOutput(templateFile, out);
  StopUnlessText(templateFile);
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
  StopUnlessText(file);
  ReadAllData(file, text.bytes);
  CheckIo();
  CloseFile(file);
  CheckIo();
  text.read = true;
  return text.bytes;
}

bool IntroText::Exists() {
  if (looked_) return exists_;
  looked_ = true;
  TextFile introFile;
  AssignPath(introFile, IntroPath(name_).view());
  OpenRead(introFile);
  // Any other failure to open is dropped here and reported, with it, by
  // the read below.
  if (TakeIoError() == kErrorFileNotFound) return false;
  if (samiOutput_ != nullptr) StopIfItIsTheOutput(introFile, *samiOutput_);
  // The intro's own mark, if any, is skipped and never copied.
  StopUnlessText(introFile);
  ReadAllData(introFile, bytes_);
  CheckIo();
  CloseFile(introFile);
  CheckIo();
  exists_ = true;
  return true;
}

void ShowIntroMissing() {
  WriteConsoleLine("");
  WriteConsoleLine("Fichier \".int\" inexistant");
}

void IntroFileCopy::CopyInto(ByteSink& out) {
  if (!intro_.Exists()) {
    ShowIntroMissing();
    return;
  }
  out.Write("\r\n\r\n");
  const std::string_view data = intro_.bytes();
  for (std::size_t at = AfterBlanks(data, 0); at < data.size();
       at = AfterBlanks(data, at)) {
    const std::size_t length = LineLength(data, at);
    out.Write(data.substr(at, std::min(length, kIntroLineCapacity)));
    out.Write(kLineEndBytes);
    at = AfterLineEnd(data, at + length);
  }
  out.Write("\r\n\r\n");
}
