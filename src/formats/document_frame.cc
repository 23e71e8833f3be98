#include "formats/document_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The index of needle (ASCII, lower case) in text from from on, in any case.
std::size_t FindAnyCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < needle.size()) {
      char c = text[at + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != needle[i]) break;
      ++i;
    }
    if (i == needle.size()) return at;
  }
  return std::string_view::npos;
}

// The template's lines, with the title in place of the template's own.
void PutTitle(std::vector<std::string>& lines, const std::string& title) {
  constexpr std::string_view kOpen = "<title>";
  constexpr std::string_view kClose = "</title>";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t open = FindAnyCase(lines[i], kOpen);
    if (open == std::string::npos) continue;
    const std::size_t textAt = open + kOpen.size();
    // The old title ends on this line or on a later one; one that never
    // ends is taken to end with its line, so that no line after it is lost.
    std::size_t last = i;
    std::size_t close = FindAnyCase(lines[i], kClose, textAt);
    for (std::size_t j = i + 1; close == std::string::npos && j < lines.size(); ++j) {
      close = FindAnyCase(lines[j], kClose);
      last = j;
    }
    if (close == std::string::npos) {
      last = i;
      close = lines[i].size();
    }
    lines[i] = lines[i].substr(0, textAt) + title + lines[last].substr(close);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                lines.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    return;
  }
  for (std::string& line : lines) {
    const std::size_t head = FindAnyCase(line, "</head>");
    if (head == std::string::npos) continue;
    line.insert(head, "<TITLE>" + title + "</TITLE>");
    return;
  }
}

}  // namespace

std::string SamiText(std::string_view text) {
  std::string utf8;
  if (FirstInvalidUtf8(text) != std::string_view::npos) {
    AppendWindows1252AsUtf8(text, utf8);
    text = utf8;
  }
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c >= 0x80) {
      const std::size_t length = Utf8CharLength(text, at);
      std::uint32_t code = c & (0x7F >> length);
      for (std::size_t i = 1; i < length; ++i) {
        code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
      }
      out += "&#" + std::to_string(code) + ";";
      at += length;
      continue;
    } else {
      out += static_cast<char>(c);
    }
    ++at;
  }
  return out;
}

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

void CopyTemplate(TextFile& out, TemplateText& text,
                  std::optional<std::string_view> title) {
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
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t length = LineLength(data, at);
    const std::string_view line = data.substr(at, std::min(length, kTemplateLineCapacity));
    if (title) {
      lines.emplace_back(line);
    } else {
      WriteLineChecked(out, {line});
    }
    at = AfterLineEnd(data, at + length);
  }
  // The old title may stand over several lines: the head is taken whole
  // before any of it is written.
  if (title) {
    PutTitle(lines, SamiText(*title));
    for (const std::string& kept : lines) WriteLineChecked(out, {std::string_view(kept)});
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
