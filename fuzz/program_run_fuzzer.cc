// A whole run of the program, in-process, in a working folder made from the
// input.
//
// Input: fields separated by NUL bytes, in this order:
//   1. entree/k.txt   the caption text
//   2. entree/k.frm   the frame list
//   3. color.ini
//   4. standard.smi   the template
//   5. entree/k.int   the intro file
//   6. a keyboard line, typed when the program asks for the frame rate
// A field that is not there is a file that does not exist (the keyboard
// line is then empty). Every '<' of the files is turned into '{', except in
// the caption text's lines that are exactly "<intro>", so that every '<' of
// the output is the program's own or such a line. The keyboard gives the base
// name "k", the optional rate line and two Enters.
//
// What must always hold:
//  - sortie/ holds the output after a run that reports the file generated
//    and nothing at all after any other run (a stop leaves no output and no
//    temporary file);
//  - the output starts with the template's head, copied line by line (its
//    UTF-8 mark first, each line cut at 150 bytes, CR LF after each, nothing
//    from a 0x1A on);
//  - after the head, every "<SYNC" starts a line and reads "<SYNC Start=",
//    a time of at least 0 in decimal, "MS><P Class=KRCC>"; every other '<'
//    opens "<br>", "<font color=#", "</font>" or the closing;
//  - a run that reports the file generated ends with exit code 0 and with
//    the closing "\r\n</body></sami>\r\n";
//  - no crash and no read outside a line or the frame table (ASan, UBSan).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program.h"
#include "fuzz_support.h"

extern "C" const char* __asan_default_options() {
  // Frame entries, list nodes and colour entries live until the program
  // ends, by design: an in-process run leaves them behind.
  return "detect_leaks=0";
}

namespace {

// The file's data: after a UTF-8 mark at its start, up to its first 0x1A.
std::string_view DataOf(std::string_view file) {
  if (file.substr(0, 3) == "\xEF\xBB\xBF") file.remove_prefix(3);
  return file.substr(0, file.find('\x1A'));
}

// The index after the line end at or after at (CR LF, a lone CR or a lone
// LF), or text.size().
std::size_t NextLine(std::string_view text, std::size_t at) {
  std::size_t end = text.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return text.size();
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

// The caption text with every '<' turned into '{', except in physical
// lines that are exactly "<intro>".
std::string KeepIntroLines(std::string text) {
  std::size_t begin = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (begin < text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    if (std::string_view(text).substr(begin, end - begin) != "<intro>") {
      for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '<') text[i] = '{';
      }
    }
    begin = NextLine(text, begin);
  }
  return text;
}

std::vector<std::string> SplitFields(std::string_view bytes) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  while (true) {
    std::size_t end = bytes.find('\0', begin);
    fields.emplace_back(bytes.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i == 0) {
      fields[0] = KeepIntroLines(fields[0]);
      continue;
    }
    for (char& c : fields[i]) {
      if (c == '<') c = '{';
    }
  }
  return fields;
}

// The head as the template copy must write it: the template's UTF-8 mark,
// then its lines, each cut at 150 bytes and ended with CR LF.
std::string ExpectedHead(std::string_view templ) {
  std::string head = templ.substr(0, 3) == "\xEF\xBB\xBF" ? "\xEF\xBB\xBF" : "";
  std::string_view data = DataOf(templ);
  for (std::size_t at = 0; at < data.size(); at = NextLine(data, at)) {
    std::size_t end = data.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = data.size();
    head += data.substr(at, end - at).substr(0, 150);
    head += "\r\n";
  }
  return head;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void CheckBody(std::string_view body, const std::string& output) {
  static constexpr std::string_view kSync = "<SYNC Start=";
  static constexpr std::string_view kParagraph = "MS><P Class=KRCC>";
  // "<intro>" reaches the output where it is caption text, after an intro
  // line.
  static constexpr std::string_view kOthers[] = {"<br>", "<font color=#", "</font>",
                                                 "</body></sami>", "<intro>"};
  std::size_t at = body.find('<');
  while (at != std::string_view::npos) {
    std::string_view rest = body.substr(at);
    if (StartsWith(rest, "<SYNC")) {
      if (at != 0 && !(at >= 2 && body[at - 2] == '\r' && body[at - 1] == '\n')) {
        FuzzFailure("a SYNC block does not start a line", output);
      }
      if (!StartsWith(rest, kSync)) FuzzFailure("a SYNC head without \"Start=\"", output);
      std::size_t digits = kSync.size();
      std::size_t end = digits;
      while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
      if (end == digits) {
        FuzzFailure("a SYNC time that is no number of at least 0: " +
                        Escaped(rest.substr(digits, 12)),
                    output);
      }
      if (end - digits > 10 || (end - digits == 10 && rest.substr(digits, 10) > "2147483647")) {
        FuzzFailure("a SYNC time beyond 32 bits", output);
      }
      if (!StartsWith(rest.substr(end), kParagraph)) {
        FuzzFailure("a SYNC head without \"MS><P Class=KRCC>\"", output);
      }
      at += end + kParagraph.size() - 1;
    } else {
      std::size_t known = 0;
      for (std::string_view tag : kOthers) {
        if (StartsWith(rest, tag)) known = tag.size();
      }
      if (known == 0) FuzzFailure("a '<' that opens no tag of the program", output);
      at += known - 1;
    }
    at = body.find('<', at + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields =
      SplitFields(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string folder = ScratchFolder() + "/run";
  static const bool made = [&] {
    std::filesystem::create_directories(folder + "/entree");
    std::filesystem::create_directories(folder + "/sortie");
    return true;
  }();
  (void)made;

  static const char* const kFiles[] = {"entree/k.txt", "entree/k.frm", "color.ini",
                                       "standard.smi", "entree/k.int"};
  for (std::size_t i = 0; i < 5; ++i) {
    std::string path = folder + "/" + kFiles[i];
    if (i < fields.size()) {
      WriteScratchFile(path, fields[i]);
    } else {
      RemoveScratchFile(path);
    }
  }
  RemoveScratchFile(folder + "/sortie/k.smi");
  std::string rateLine = fields.size() > 5 ? fields[5] : "";
  for (char& c : rateLine) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  BindScratchConsole("k\r\n" + rateLine + "\r\n\r\n");

  int exitCode;
  {
    ScopedWorkingFolder inFolder(folder);
    exitCode = RunProgram();
  }

  std::string console = ConsoleOutput();
  // Whole console lines: no text of the user's can start one of them.
  const bool generated =
      console.find("\r\n  ** Fichier \"smi\" genere\r\n") != std::string::npos;
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/sortie")) {
    (void)entry;
    ++entries;
  }
  std::string output;
  const bool written = ReadScratchFile(folder + "/sortie/k.smi", output);
  if (entries != (generated ? 1u : 0u) || (entries == 1 && !written)) {
    FuzzFailure("sortie/ holds " + std::to_string(entries) + " entries after a run with exit code " +
                std::to_string(exitCode));
  }
  if (!written) return 0;
  const std::string head = fields.size() > 3 ? ExpectedHead(fields[3]) : "";
  if (!StartsWith(output, head)) {
    FuzzFailure("the output does not start with the template's head", output);
  }
  CheckBody(std::string_view(output).substr(head.size()), output);
  if (generated) {
    if (exitCode != 0) FuzzFailure("a generated file with exit code " + std::to_string(exitCode));
    static constexpr std::string_view kClosing = "\r\n</body></sami>\r\n";
    if (output.size() < head.size() + kClosing.size() ||
        output.compare(output.size() - kClosing.size(), kClosing.size(), kClosing) != 0) {
      FuzzFailure("a generated file without its closing", output);
    }
  }
  return 0;
}
