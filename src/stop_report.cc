/*
 * Turns a ProgramStop into what the user reads and into the exit code of the run. EndWithStop
 * writes a short part to the console, then a longer explanation with advice to stderr, and may
 * wait for Enter before it returns the code. The explanation is chosen by the stop's kind, then by
 * its error number or handled kind, and takes its details from the StopContext that ContextOf
 * gives. Explanations are gathered through LineText into fixed buffers of the calling functions,
 * so a long path or token shortens the message instead of overrunning it. EndCompleteRun gives a
 * run that met no stop the same wait.
 */
#include "stop_report.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "stops/handled_stop.h"
#include "textio/block_reader.h"
#include "textio/console.h"
#include "textio/error_numbers.h"
#include "textio/io_state.h"
#include "textio/number_syntax.h"
#include "textio/text_bytes.h"
#include "timing/timing_source.h"

namespace {

// Text gathered into a fixed buffer, cut at its end.
class LineText {
 public:
  // Taking the array by reference gets the capacity from its type, so the two cannot disagree. The
  // buffer stays the caller's and must outlive this object and its views.
  template <std::size_t N>
  explicit LineText(char (&buffer)[N]) : data_(buffer), capacity_(N) {}

  LineText& operator<<(std::string_view text) {
    // size_ never passes capacity_, so the subtraction cannot wrap. With 250 of 255 bytes filled,
    // a text of 10 bytes gives its first 5, and later pieces add nothing.
    std::size_t take = text.size() < capacity_ - size_ ? text.size() : capacity_ - size_;
    std::memcpy(data_ + size_, text.data(), take);
    size_ += take;
    return *this;
  }
  LineText& operator<<(std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters and the terminator, which 24
    // bytes hold.
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%lld",
                               static_cast<long long>(value));
    // snprintf returns a negative length on failure; cast to size_t it would become a huge size,
    // so it counts as an empty text.
    return *this << std::string_view(digits, length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  LineText& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // Between double quotes, control bytes as \xNN, and so every byte that is
  // no part of a whole UTF-8 character (a terminal could take one of 0x80
  // to 0x9F for a control): what came from outside stays on its line, and
  // accents typed in UTF-8 show as they are.
  LineText& Quoted(std::string_view text) {
    *this << '"';
    // The index moves inside the body, by one byte after an escape and by the whole character
    // after a copy, so the loop ends on malformed text too.
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      const std::size_t whole = Utf8CharLength(text, i);
      // Both tests are needed: a line feed is a whole one-byte UTF-8 character, and without the
      // control test it would break the message's line.
      if (whole == 0 || IsControlByte(b)) {
        *this << EscapedByte(b).view();
        ++i;
      } else {
        *this << text.substr(i, whole);
        i += whole;
      }
    }
    return *this << '"';
  }

  // Points into the caller's buffer and has no terminating zero: use it with its size.
  std::string_view view() const { return {data_, size_}; }
  std::size_t size() const { return size_; }

 private:
  // Not owned; size_ counts the bytes filled from its start and stays at or below capacity_.
  char* data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// The handled stop of an upper layer that the stop is, or null.
const HandledProgramStop* HandledPart(const ProgramStop& stop) {
  if (stop.kind != TextStopKind::kHandled) return nullptr;
  // This can be null even for kind kHandled, when the object is of another type, so callers test
  // the result and not the kind.
  return dynamic_cast<const HandledProgramStop*>(&stop);
}

// An explanation is kFirst, what went wrong, kNext and the advice. kNext holds the line break and
// four spaces, the width of kFirst, so both lines start in the same column; ExplainStop adds the
// last line end.
constexpr std::string_view kFirst = " ** ";
constexpr std::string_view kNext = "\n    ";

// The folder part of a path ("sortie" for "sortie/k.smi"); empty for a
// file of the working folder.
std::string_view FolderOf(std::string_view path) {
  // Only '/' counts as a separator here. The result is a part of path and lives no longer than it
  // does.
  std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// What an error number means, in a few words.
std::string_view ErrorWords(unsigned n) {
  switch (n) {
    case kErrorFileNotFound: return "fichier introuvable";
    case kErrorPathNotFound: return "dossier introuvable";
    case kErrorTooManyOpenFiles: return "trop de fichiers ouverts";
    case kErrorAccessDenied: return "acces refuse";
    case kErrorDiskWrite: return "disque plein";
    case kErrorWriteProtected: return "disque protege en ecriture";
    case 152: return "lecteur pas pret";
    default: break;
  }
  // The cases above have returned already, so this range takes just the numbers they leave;
  // whatever lies outside it gets the general words below.
  if (n > kErrorWriteProtected && n <= kErrorDeviceFailure) return "erreur du peripherique";
  return "erreur du systeme";
}

// " (ligne L du fichier "F")" or " (fichier "F")"; nothing without a file.
void InFile(LineText& text, const StopContext& c) {
  // Writing nothing here lets callers add the place without a test of their own: their sentence is
  // complete either way.
  if (c.file.empty()) return;
  text << " (";
  // A line of 0 means that no line is known.
  if (c.line > 0) text << "ligne " << c.line << " du ";
  text << "fichier ";
  text.Quoted(c.file);
  text << ')';
}

// Cases with their own wording write both lines and return. Numbers without one leave the switch
// and share the general text at the end, so a new case that forgets its return would get two
// explanations.
void ExplainFileError(LineText& text, unsigned n, const StopContext& c) {
  std::string_view file = c.file.view();
  switch (n) {
    case kErrorFileNotFound:
      text << kFirst << "le fichier ";
      text.Quoted(file) << " est introuvable";
      // A path with a folder already says where the file was looked for; a bare name such as
      // "color.ini" does not, so the place is added.
      if (FolderOf(file).empty()) text << " dans le dossier de travail";
      text << kNext
           << "lancez le programme dans le dossier du morceau, qui contient "
              "color.ini, standard.smi, entree/ et sortie/";
      return;
    case kErrorPathNotFound:
      text << kFirst << "le dossier ";
      // The missing part is the folder, so it is named first and the full path follows in the
      // advice.
      text.Quoted(FolderOf(file)) << " n'existe pas dans le dossier de travail";
      text << kNext << "creez-le (le chemin cherche est ";
      text.Quoted(file) << "), ou lancez le programme dans le dossier qui le contient";
      return;
    case kErrorTooManyOpenFiles:
      text << kFirst << "trop de fichiers ouverts a la fois";
      InFile(text, c);
      text << kNext << "fermez des programmes ou relevez la limite, puis relancez";
      return;
    case kErrorAccessDenied:
      text << kFirst << "acces refuse au fichier ";
      text.Quoted(file);
      text << kNext
           << "verifiez que c'est un fichier, pas un dossier, et que vous avez "
              "le droit de le lire ou de l'ecrire";
      return;
    case kErrorDiskWrite:
      text << kFirst << "ecriture impossible";
      InFile(text, c);
      text << " : le disque est plein ou la taille des fichiers est limitee";
      text << kNext << "liberez de la place puis relancez; la sortie precedente est gardee";
      return;
    case kErrorFileNotOpen:
    case kErrorNotOpenForOutput:
      text << kFirst << "le fichier ";
      // The explicit std::int64_t picks the number overload: a plain unsigned converts to char
      // just as well, and the call would be ambiguous.
      text.Quoted(file) << " n'est pas ouvert (erreur " << std::int64_t{n} << ')';
      text << kNext << "erreur interne : signalez-la avec la ligne \"Runtime error\"";
      return;
    case kErrorNotOpenForInput:
      text << kFirst << "le fichier ";
      text.Quoted(file) << " n'a pas pu etre ouvert pour etre lu";
      // openError is the number of the failure met when the file was opened, 0 when there is none.
      // It also chooses the advice below, since the present number tells nothing about the cause.
      if (c.openError != 0) {
        text << " (erreur " << std::int64_t{c.openError} << " : "
             << ErrorWords(c.openError) << ')';
      }
      text << kNext;
      if (c.openError == kErrorAccessDenied) {
        text << "verifiez que c'est un fichier, pas un dossier, et que vous avez "
                "le droit de le lire";
      } else {
        text << "verifiez que ce fichier existe et peut etre lu";
      }
      return;
    case kErrorInvalidNumber:
      text << kFirst;
      if (c.line > 0) text << "ligne " << c.line << " du fichier ";
      else text << "fichier ";
      text.Quoted(file) << " : ";
      // What the reader of the file says it expected comes before the guesses made from the token
      // below, which fit plain integers.
      if (!c.expected.empty()) {
        if (c.hasToken) text.Quoted(c.token) << " : ";
        text << "il faut " << c.expected;
        // The fallback advice speaks of labels, so a stop that sets expected for another kind of
        // file needs its own advice too.
        text << kNext
             << (c.advice.empty() ? "corrigez cette ligne, ou exportez de nouveau les labels"
                                  : c.advice);
        return;
      }
      // A token that has an integer's form and was still refused must be out of range: 3000000000
      // is too large, -3000000000 too small. One such as 12a fails this test and is reported
      // further down as no integer.
      if (c.hasToken && HasInt32Form(c.token.view())) {
        // Digits only, but more than 32 bits hold.
        const bool hex = c.token.view().find('$') != std::string_view::npos;
        // Hexadecimal is decided first, so a token like -$1FFFFFFFF is measured against $FFFFFFFF
        // despite its sign.
        const bool negative = !hex && c.token.view().front() == '-';
        text.Quoted(c.token);
        if (hex) {
          text << " est trop grand : le plus grand nombre permis est $FFFFFFFF";
        } else if (negative) {
          text << " est trop petit : le plus petit nombre permis est -2147483648";
        } else {
          text << " est trop grand : le plus grand nombre permis est 2147483647";
        }
        text << kNext << "corrigez ce nombre : un nombre entier va de -2147483648 a "
                         "2147483647";
        return;
      }
      if (c.hasToken) text.Quoted(c.token) << " n'est pas un nombre entier";
      else text << "un nombre entier est attendu";
      text << kNext << "ecrivez ce nombre en chiffres seulement (par exemple 168), "
                       "sans lettre, point ni virgule";
      return;
    default:
      break;
  }
  // The number is shown as well, because several numbers share the same words from ErrorWords.
  text << kFirst << "erreur " << std::int64_t{n} << " : " << ErrorWords(n);
  InFile(text, c);
  text << kNext;
  if (n == kErrorWriteProtected) {
    text << "ecrivez la sortie sur un disque ou l'ecriture est permise";
  } else {
    text << "verifiez le disque ou le lecteur, puis relancez";
  }
}

// The details that are set decide the text, from the most precise: a setting, a line with advice,
// a line alone, a pair, then none. The order matters, since the test for a line alone would also
// accept a line with advice.
void ExplainTimeError(LineText& text, int n, const StopContext& c) {
  if (n == kErrorRealOverflow) {
    text << kFirst << "un temps trop grand pour le calcul en nombres reels";
  } else {
    // The largest signed 32-bit value: 2147483647 ms divided by 86400000 ms a day is 24.8, given
    // as 24 whole days.
    text << kFirst << "un temps depasse 2147483647 ms (24 jours)";
  }
  if (!c.setting.empty()) {
    // The setting is named instead of a line because the time that overflowed was reached by
    // adding it after the last syllable.
    text << " : " << c.setting << " apres la fin de la derniere syllabe";
    text << kNext << "donnez a " << c.setting << " une valeur plus petite, ou verifiez les "
                     "temps de la fin du morceau";
    return;
  }
  if (c.pair == 0 && c.line > 0 && !c.advice.empty()) {
    // A time of an ASS file, read as such, with the tag that passes it.
    text << " : ligne " << c.line << " du fichier ";
    text.Quoted(c.file);
    if (c.hasToken) {
      text << " : ";
      text.Quoted(c.token);
    }
    text << kNext << c.advice;
    return;
  }
  // The limit in the advice is the same 2147483647 ms, written in seconds as label files give
  // their times.
  if (c.pair == 0 && c.line > 0) {
    text << " : label de la ligne " << c.line << " du fichier ";
    text.Quoted(c.file);
    text << kNext << "ce temps, ou la fin juste apres lui, depasse le dernier temps possible "
                     "(2147483.647 s) : verifiez ce label";
    return;
  }
  // Pairs count from 1, as 0 stands for no pair; the tests above ask for 0, so a stop that has
  // both a pair and a line is explained by its pair.
  if (c.pair > 0) {
    text << " : paire " << c.pair;
    if (!c.file.empty()) {
      text << " du fichier ";
      text.Quoted(c.file);
    }
    text << kNext << "verifiez les numeros de frame de cette paire et la vitesse de la video";
  } else {
    text << kNext
         << "verifiez les numeros de frame, la vitesse de la video et leadIn "
            "dans color.ini";
  }
}

void ExplainErrorReport(LineText& text, const ProgramStop& stop, const StopContext& c) {
  // For an error report the exit code is the error number itself, so it selects the text.
  switch (stop.exitCode) {
    case kErrorDivisionByZero:
      text << kFirst << "division par zero : la vitesse de la video vaut 0"
           << kNext << "donnez une vitesse au-dessus de 0, par exemple 25 ou 29,97";
      return;
    case kErrorOutOfMemory:
      // LineText allocates nothing itself, so these lines can be put together when memory has run
      // out.
      text << kFirst << "memoire epuisee"
           << kNext << "fermez d'autres programmes, ou coupez le morceau en plusieurs";
      return;
    case kErrorRealOverflow:
    case kErrorInvalidRealOperation:
      ExplainTimeError(text, stop.exitCode, c);
      return;
    default:
      // Numbers without a case above are taken as file or device errors, unknown ones included;
      // ExplainFileError has a general text for those.
      ExplainFileError(text, static_cast<unsigned>(stop.exitCode), c);
  }
}

// The file the frame table came from, as the frame table stop names it:
// ".frm", or the label track read in its place (other).
void QuoteTimingFile(LineText& text, const StopContext& c) {
  // An empty other stands for the frame list here, in WordsFor and in WriteHandledConsolePart; the
  // three must agree, or the file named and the words used for its entries would differ.
  if (c.other.empty()) {
    text << "\".frm\"";
  } else {
    text.Quoted(c.other);
  }
}

// The words for the entries of each timing file.
struct TimingWords {
  // The spaces at the ends belong to the pieces: ExplainFrameTableLimits sets them directly
  // against a closing quote or a number, as in "30 labels pour 32 marques &", and adds none.
  std::string_view none;          // " ne contient aucun label"
  std::string_view placeOne;      // advice when there is none
  std::string_view noMore;        // " n'a plus de label : "
  std::string_view entriesFor;    // " labels pour "
  std::string_view addMissing;    // "ajoutez les labels qui manquent au fichier "
  // Its bracket closes the one ExplainFrameTableLimits opens before the line number.
  std::string_view oneMore;       // ") n'a pas de syllabe : il faut un label de plus"
  std::string_view theOne;        // " le label qui dit quand elle apparait"
};

// The pieces are matched to the members by position and all have one type, so two swapped pieces
// would still compile. A member added to TimingWords needs its piece at the same place in all
// three tables.
constexpr TimingWords kFrameListWords = {
    " ne contient aucune paire de numeros de frame",
    "ecrivez une paire par syllabe : sa premiere et sa derniere frame",
    " n'a plus de paire : ", " paires pour ", "ajoutez les paires qui manquent au fichier ",
    ") n'a pas de syllabe : il faut une paire de plus", " la paire qui dit quand elle apparait"};
constexpr TimingWords kLabelWords = {
    " ne contient aucun label", "placez un label par syllabe : son debut et sa fin",
    " n'a plus de label : ", " labels pour ", "ajoutez les labels qui manquent au fichier ",
    ") n'a pas de syllabe : il faut un label de plus", " le label qui dit quand elle apparait"};
constexpr TimingWords kAssWords = {
    " ne contient aucune syllabe \\k",
    "minutez une syllabe par & dans le mode karaoke d'Aegisub",
    " n'a plus de syllabe dans l'ASS : ", " syllabes pour ",
    "ajoutez les syllabes qui manquent au fichier ",
    ") n'a pas de syllabe : il faut une syllabe \\k de plus",
    " la syllabe qui dit quand elle apparait"};

// The timing file is named by its extension: the frame list (no other
// file), a label track, or an ASS file.
const TimingWords& WordsFor(const StopContext& c) {
  // The empty name is settled first; after it, every name without the ASS extension gets the label
  // words. The tables have static storage, so the reference stays valid.
  if (c.other.empty()) return kFrameListWords;
  return c.other.view().ends_with(EntryOf(TimingSource::kAss).extension) ? kAssWords
                                                                         : kLabelWords;
}

void ExplainFrameTableLimits(LineText& text, const StopContext& c) {
  const TimingWords& words = WordsFor(c);
  switch (c.limit) {
    case FrameTableLimit::kAtLeastOne:
      text << kFirst << "le fichier ";
      QuoteTimingFile(text, c);
      text << words.none << kNext << words.placeOne;
      return;
    case FrameTableLimit::kOnePerMark:
      // captionLine is the caption line where the entries run out, while entries and marks are
      // totals: with 30 entries for 32 marks the message shows both numbers, so the user sees that
      // 2 are missing.
      text << kFirst << "la ligne " << c.captionLine << " du fichier ";
      text.Quoted(c.file) << words.noMore << c.entries << words.entriesFor << c.marks
                          << " marques &";
      text << kNext << words.addMissing;
      QuoteTimingFile(text, c);
      text << ", ou retirez les marques & en trop";
      return;
    case FrameTableLimit::kOneAfterLastLine:
      // A last line without marks still takes its time of appearance from an entry. With 10 marks,
      // all in earlier lines, and 10 entries, every syllable is served but an eleventh entry is
      // needed.
      text << kFirst << "la derniere ligne (ligne " << c.captionLine << " du fichier ";
      text.Quoted(c.file) << words.oneMore;
      text << kNext << "ajoutez au fichier ";
      QuoteTimingFile(text, c);
      text << words.theOne << ", ou marquez-y une syllabe avec &";
      return;
  }
}

// The meaning of the context's fields depends on the kind: file can be an input, the output or a
// folder. A new kind needs its text here and its console lines in WriteHandledConsolePart.
void ExplainHandledStop(LineText& text, StopKind kind, const StopContext& c) {
  switch (kind) {
    case StopKind::kFrameListMissing:
    case StopKind::kCaptionTextMissing:
      text << kFirst << "le fichier ";
      text.Quoted(c.file) << " est introuvable";
      text << kNext;
      if (kind == StopKind::kCaptionTextMissing) {
        text << "verifiez le nom : le programme cherche entree/NOM.txt dans "
                "le dossier ou il est lance";
      } else if (c.file.view().ends_with(EntryOf(TimingSource::kAss).extension)) {
        // The one --timing ass asks for.
        text << "enregistrez le minutage du mode karaoke d'Aegisub a cote du fichier "
                "\".txt\", sous le meme nom";
      } else {
        text << "il faut, a cote du fichier \".txt\", la liste des frames "
                "(une paire de numeros par syllabe) ou une piste de labels "
                "\".labels.txt\"";
      }
      return;
    case StopKind::kUnknownColour:
      text << kFirst;
      // Without a caption line the colour was asked for before any text was read, as the starting
      // colour is, so color.ini is the one place to name.
      if (c.captionLine > 0) {
        text << "la ligne " << c.captionLine << " du fichier ";
        text.Quoted(c.file) << " utilise la couleur ";
        text.Quoted(c.name) << ", que color.ini ne definit pas";
      } else {
        text << "color.ini ne definit pas la couleur ";
        text.Quoted(c.name) << ", la couleur de depart";
      }
      text << kNext << "ajoutez-la a color.ini (son nom, puis ses trois couleurs "
                       "RRGGBB), ou corrigez son nom";
      return;
    case StopKind::kFrameTableLimits:
      ExplainFrameTableLimits(text, c);
      return;
    case StopKind::kNotAWorkingFolder:
      text << kFirst << "le programme est lance dans ";
      // Here file is the folder the program runs in; what it lacks is in other, which the console
      // part shows.
      text.Quoted(c.file) << ", qui n'est pas le dossier d'un morceau";
      text << kNext << "lancez-le dans le dossier du morceau, qui contient color.ini, "
                       "standard.smi, entree/ et sortie/ (comme examples/)";
      return;
    case StopKind::kOutputFolderIsAFile:
      text << kFirst << "dans le dossier ";
      text.Quoted(c.file) << ", \"sortie\" est un fichier : les fichiers produits "
                             "vont dans le dossier sortie/";
      text << kNext << "renommez ou supprimez ce fichier, puis creez le dossier sortie";
      return;
    case StopKind::kOutputIsInput:
      text << kFirst << "ecrire ";
      // file is the output and other the input it would overwrite, in the order
      // StopOnOutputIsInput fills them.
      text.Quoted(c.file) << " detruirait le fichier source ";
      text.Quoted(c.other);
      text << kNext << "supprimez le lien ou le fichier qui les relie dans sortie/, "
                       "ou donnez un autre nom au morceau";
      return;
  }
}

// The explanation of a stop of the text layer other than the error report.
void ExplainTextStop(LineText& text, TextStopKind kind, const StopContext& c) {
  switch (kind) {
    case TextStopKind::kUtf16:
      text << kFirst << "le fichier ";
      text.Quoted(c.file) << " est en UTF-16, que le programme ne lit pas";
      text << kNext << "ouvrez-le dans un editeur de texte et enregistrez-le en UTF-8";
      return;
    case TextStopKind::kNulByte:
      text << kFirst << "ligne " << c.line << " du fichier ";
      text.Quoted(c.file) << " : un octet nul, qu'aucun texte ne contient";
      text << kNext << "le fichier est abime ou n'est pas un texte : ouvrez-le dans un "
                       "editeur de texte et enregistrez-le en UTF-8";
      return;
    case TextStopKind::kInputEnded:
      text << kFirst << "l'entree du clavier s'est terminee avant la reponse attendue"
           << kNext << "donnez le nom et --rate sur la ligne de commande, ou les "
                       "reponses dans l'entree";
      return;
    // Nothing is added for these: ExplainStop treats the error report before it comes here, a
    // break needs no advice, and kHandled arrives only when HandledPart found no handled stop.
    case TextStopKind::kErrorReport:
    case TextStopKind::kBreak:
    case TextStopKind::kHandled:
      return;
  }
}

void WriteError(std::string_view text) {
  // A break has no explanation, so it leaves stderr untouched.
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  // Flushed at once so that the advice is readable before EndWithStop starts to wait for Enter.
  std::fflush(stderr);
}

void WriteConsole(std::string_view text) { WriteConsoleRaw(text.data(), text.size()); }

// A message of the console, then its line end.
void WriteConsoleMessage(std::initializer_list<std::string_view> pieces) {
  // The pieces go out one by one without a buffer, so a long path is shown whole, unlike in
  // WriteCutConsoleMessage.
  for (std::string_view piece : pieces) WriteConsole(piece);
  WriteConsole("\r\n");
}

// A message made in 255 bytes, cut there, as the console line it always was.
void WriteCutConsoleMessage(std::initializer_list<std::string_view> pieces) {
  // The line end is written after the cut and is therefore never lost. The 32 bytes before an
  // unknown colour's name leave 223 for the name.
  char line[255];
  LineText text(line);
  for (std::string_view piece : pieces) text << piece;
  WriteConsoleMessage({text.view()});
}

// The stop's lines on standard output, after everything shown before it.
void WriteHandledConsolePart(StopKind kind, const StopContext& c) {
  switch (kind) {
    case StopKind::kFrameListMissing:
      // The label track is looked for alone only when --timing asks for it.
      WriteConsoleMessage({c.file.view().ends_with(".labels.txt")
                               ? "Fichier \".labels.txt\" inexistant"
                               : "Fichier \".frm\" inexistant"});
      return;
    case StopKind::kCaptionTextMissing:
      WriteConsoleMessage({"Fichier inexistant"});
      return;
    case StopKind::kNotAWorkingFolder:
      WriteCutConsoleMessage({" ** Erreur : ce dossier n'est pas un dossier de travail : "
                              "il y manque ", c.other.view()});
      return;
    case StopKind::kOutputFolderIsAFile:
      WriteConsoleMessage({" ** Erreur : \"sortie\" est un fichier, pas un dossier"});
      return;
    case StopKind::kUnknownColour:
      WriteCutConsoleMessage({" ** Erreur : Couleur inconnue : ", c.name.view()});
      return;
    case StopKind::kFrameTableLimits: {
      if (c.other.empty()) {
        WriteConsoleMessage({" ** Erreur : pas assez d'entrees dans le fichier \".frm\""});
      } else {
        WriteCutConsoleMessage(
            {" ** Erreur : pas assez d'entrees dans le fichier \"", c.other.view(), "\""});
      }
      // 96 bytes are enough: the fixed words take 25 and 12, and a 32-bit number at most 11
      // characters with its sign, 59 in all.
      char counts[96];
      LineText line(counts);
      // Shown as signed 32-bit numbers, as StopOnFrameTableLimits shows them; the explanation on
      // stderr writes the same counts without this narrowing.
      line << "    marques de syllabe : " << static_cast<std::int64_t>(static_cast<std::int32_t>(c.marks))
           << ", entrees : " << static_cast<std::int64_t>(static_cast<std::int32_t>(c.entries));
      WriteConsoleMessage({line.view()});
      switch (c.limit) {
        case FrameTableLimit::kOnePerMark:
          WriteConsoleMessage({"    il faut une entree par marque de syllabe"});
          break;
        case FrameTableLimit::kAtLeastOne:
          WriteConsoleMessage({"    il faut au moins une entree"});
          break;
        case FrameTableLimit::kOneAfterLastLine:
          WriteConsoleMessage({"    la derniere ligne n'a pas de syllabe : il faut une "
                               "entree de plus"});
          break;
      }
      return;
    }
    case StopKind::kOutputIsInput:
      WriteCutConsoleMessage({" ** Erreur : le fichier de sortie \"", c.file.view(),
                           "\" est aussi le fichier source \"", c.other.view(), "\""});
      return;
  }
}

// The stop's lines on standard output, after everything shown before it.
void WriteConsolePart(const ProgramStop& stop, const StopContext& c) {
  // Must come first: console output still held back would otherwise appear after the stop's own
  // lines.
  ShowWaitingConsoleOutput();
  switch (stop.kind) {
    case TextStopKind::kErrorReport: {
      char report[64];
      std::size_t length = FormatRuntimeError(stop.exitCode, stop.where, report);
      WriteConsole(std::string_view(report, length));
      WriteConsole("\r\n");
      return;
    }
    // Both look the same on the console; they differ on stderr, where the end of the input is
    // explained and a break is not.
    case TextStopKind::kBreak:
    case TextStopKind::kInputEnded:
      WriteConsole("^C\r\n");
      return;
    case TextStopKind::kUtf16:
      WriteConsoleMessage({" ** Erreur : le fichier \"", c.file.view(), "\" est en UTF-16"});
      WriteConsoleMessage({"    enregistrez-le en UTF-8"});
      return;
    case TextStopKind::kNulByte: {
      // Only the end of the message is built here, at most 31 bytes of words, 20 of number and the
      // bracket, so 52 of 64; the path is a piece of its own and is not cut.
      char where[64];
      LineText line(where);
      line << "\" contient un octet nul (ligne " << c.line << ')';
      WriteConsoleMessage({" ** Erreur : le fichier \"", c.file.view(), line.view()});
      return;
    }
    case TextStopKind::kHandled:
      if (const HandledProgramStop* handled = HandledPart(stop)) {
        WriteHandledConsolePart(handled->handledKind, c);
      }
      return;
  }
}

// The stops after which EndWithStop may wait for Enter. Error reports, breaks and an ended input
// finish at once; after the last there would be no Enter left to read.
bool IsHandled(TextStopKind kind) {
  return kind == TextStopKind::kUtf16 || kind == TextStopKind::kNulByte ||
         kind == TextStopKind::kHandled;
}

// Waits for Enter; the exit code of a stop met while waiting, or code.
int WaitThenEnd(int code) {
  // Reading the console can itself throw a stop, for instance a break. That stop is then reported
  // and its exit code replaces the one passed in.
  try {
    SkipLine(ConsoleIn);
    CheckIo();
    return code;
  } catch (const ProgramStop& stop) {
    // kNoWait keeps this to one more round: with a wait here, a console that keeps failing would
    // call EndWithStop and WaitThenEnd in turn without end.
    return EndWithStop(stop, EndWait::kNoWait);
  }
}

}  // namespace

// Fills the buffer without a terminating zero and returns the number of bytes used, 0 when there
// is nothing to explain; what goes past 1024 bytes is cut.
std::size_t ExplainStop(const ProgramStop& stop, char (&buffer)[1024]) {
  LineText text(buffer);
  const StopContext c = ContextOf(stop);
  // The error report is picked by kind first; a stop that is neither this nor a handled one is
  // explained by its text layer kind.
  if (stop.kind == TextStopKind::kErrorReport) {
    ExplainErrorReport(text, stop, c);
  } else if (const HandledProgramStop* handled = HandledPart(stop)) {
    ExplainHandledStop(text, handled->handledKind, c);
  } else {
    ExplainTextStop(text, stop.kind, c);
  }
  if (text.size() > 0) text << '\n';
  return text.size();
}

// The order is fixed: console lines, explanation, wait. The user must be able to read both before
// pressing Enter. The stop's own exit code is returned unless another stop is met during the wait.
int EndWithStop(const ProgramStop& stop, EndWait wait) {
  WriteConsolePart(stop, ContextOf(stop));
  char buffer[1024];
  WriteError(std::string_view(buffer, ExplainStop(stop, buffer)));
  if (wait == EndWait::kWaitForEnter && IsHandled(stop.kind)) {
    return WaitThenEnd(stop.exitCode);
  }
  return stop.exitCode;
}

int EndCompleteRun(EndWait wait) {
  // A complete run ends with 0, but a stop met while waiting for Enter still gives its own code.
  return wait == EndWait::kWaitForEnter ? WaitThenEnd(0) : 0;
}

// Adds the path that was tried and returns: it neither stops the run nor waits, so what happens
// next is up to the caller.
void ExplainMissingCaptionText(std::string_view path) {
  char buffer[512];
  LineText text(buffer);
  text << kFirst << "fichier cherche : ";
  text.Quoted(path) << '\n';
  WriteError(text.view());
}
