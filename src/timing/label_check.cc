/*
 * Compares the text each timing entry carries with the syllable it times, and tells the user on
 * the console where the two part. ShowTimingTextNotices drives the work: it cleans the entry
 * texts, reads the matching syllables from the caption text, hands the sung forms of both to
 * FindTextDifferences and prints the first few differences of either kind, shift or typo. The
 * vectors it fills run in parallel, so one index finds an entry's line, cleaned text and sung
 * form. LabelTexts turns a label track into the entries this check takes, and ShownText shortens
 * what the notices quote.
 */
#include "timing/label_check.h"

#include <cstddef>

#include "caption/syllable_text.h"
#include "textio/checked_write.h"
#include "textio/io_state.h"
#include "textio/limits.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"
#include "timing/text_shift.h"

namespace {

// Texts that part from the syllables are named a few of each kind (shifts,
// typos) and the rest counted: the first ones show where to look, and a
// track typed carelessly gives a screen of notices, not a flood.
constexpr std::size_t kNoticeLimit = 5;

// An entry's text in the form the syllable texts take: UTF-8, control bytes
// as blanks, no blanks at its ends.
std::string ComparableText(std::string_view text) {
  std::string utf8;
  if (FirstInvalidUtf8(text) == std::string_view::npos) {
    utf8 = text;
  } else {
    // A single invalid byte makes the whole text count as Windows-1252; the two encodings are not
    // mixed within one text.
    AppendWindows1252AsUtf8(text, utf8);
  }
  for (char& c : utf8) {
    // The cast matters where char is signed: the bytes of a multi-byte character would be negative
    // there, hence below 0x20, and would turn into blanks.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  // Runs after control bytes became blanks, so a tab at either end is trimmed too. For a blank,
  // "la" and a tab, begin is 1 and the last non-blank is at 2, which gives substr(1, 2) and so
  // "la".
  const std::size_t begin = utf8.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return utf8.substr(begin, utf8.find_last_not_of(' ') + 1 - begin);
}

// The words that name an entry, a label (masculine) or a pair (feminine).
struct EntryWords {
  std::string_view one;         // "label"
  std::string_view some;        // "label(s)"
  std::string_view the;         // "le label"
  std::string_view thatTimes;   // "qu'il minute"
  std::string_view forgotten;   // "le label oublie"
  std::string_view extra;       // "le label en trop"
};

// Filled by position, so both sets of words must keep the order of the fields in EntryWords.
constexpr EntryWords kLabelWords{"label", "label(s)", "le label", "qu'il minute",
                                 "le label oublie", "le label en trop"};
constexpr EntryWords kPairWords{"paire", "paire(s)", "la paire", "qu'elle minute",
                                "la paire oubliee", "la paire en trop"};

// The texts quoted one after the other, "a" "b".
std::string QuotedTexts(std::span<const std::string> texts, std::size_t from,
                        std::size_t count) {
  std::string quoted;
  // The second test ends the run at the last text when from + count goes past it, so fewer texts
  // are quoted and nothing beyond the span is read.
  for (std::size_t k = from; k < from + count && k < texts.size(); ++k) {
    if (!quoted.empty()) quoted += ' ';
    quoted += '"' + ShownText(texts[k]) + '"';
  }
  return quoted;
}

// Owns nothing: the vectors, the words and the path must outlive it, and the vectors must not grow
// while it is in use. entries and entryTexts share one index, syllables and syllableTexts another.
struct NoticeInput {
  std::span<const TimingText> entries;
  std::span<const std::string> entryTexts;  // ComparableText of each
  std::span<const Syllable> syllables;
  std::span<const std::string> syllableTexts;
  const EntryWords& words;
  std::string_view path;
};

// Quotes the cleaned entry text and the syllable as read, not the sung forms that were compared,
// so the user can find the words in the files.
void ShowTypo(const NoticeInput& in, const TextDifference& d) {
  const std::string entryShown = ShownText(in.entryTexts[d.timing]);
  const std::string syllableShown = ShownText(in.syllableTexts[d.syllable]);
  WriteLineChecked(ConsoleOut,
                   {" ** Attention : la ligne ", Piece::Count(in.entries[d.timing].line),
                    " de \"", in.path, "\" a le texte \"", std::string_view(entryShown), "\""});
  WriteLineChecked(ConsoleOut,
                   {"    mais la syllabe ", in.words.thatTimes, " (ligne ",
                    Piece::Count(in.syllables[d.syllable].line), " du fichier \".txt\") est \"",
                    std::string_view(syllableShown), "\""});
}

// Later syllables light up too late when the entries are ahead of them,
// too early when they are behind.
constexpr std::string_view kTooLate =
    "chaque syllabe suivante prend le temps d'une syllabe plus loin et s'allume trop tard";
constexpr std::string_view kTooEarly =
    "chaque syllabe suivante prend le temps d'une syllabe d'avant et s'allume trop tot";

void ShowShift(const NoticeInput& in, const TextDifference& d) {
  const EntryWords& w = in.words;
  const Piece entryLine = Piece::Count(in.entries[d.timing].line);
  const Piece captionLine = Piece::Count(in.syllables[d.syllable].line);
  const Piece count = Piece::Count(static_cast<std::int64_t>(d.count));
  // With n marks missing or too many, n + 1 pieces are involved: one missing "&" leaves two
  // entries on one syllable, so joined is 2. The quotes for both mark cases take d.count + 1 texts
  // for the same reason.
  const Piece joined = Piece::Count(static_cast<std::int64_t>(d.count + 1));
  const std::string syllable = QuotedTexts(in.syllableTexts, d.syllable, 1);
  const std::string_view head = " ** Attention : decalage a la ligne ";
  switch (d.kind) {
    case TextDifferenceKind::kExtraEntries:
      WriteLineChecked(ConsoleOut, {head, entryLine, " de \"", in.path, "\" : ", count, " ",
                                    w.some, " de trop avant la syllabe ",
                                    std::string_view(syllable), " (ligne ", captionLine,
                                    " du fichier \".txt\")"});
      WriteLineChecked(ConsoleOut, {"    ", kTooLate, " : retirez ", w.extra,
                                    ", ou ajoutez le \"&\" oublie"});
      return;
    case TextDifferenceKind::kMissingEntries:
      WriteLineChecked(ConsoleOut, {head, entryLine, " de \"", in.path, "\" : il manque ",
                                    count, " ", w.some, " a partir de la syllabe ",
                                    std::string_view(syllable), " (ligne ", captionLine,
                                    " du fichier \".txt\")"});
      WriteLineChecked(ConsoleOut, {"    ", kTooEarly, " : ajoutez ", w.forgotten,
                                    ", ou retirez le \"&\" en trop"});
      return;
    case TextDifferenceKind::kMissingMark: {
      const std::string entries = QuotedTexts(in.entryTexts, d.timing, d.count + 1);
      WriteLineChecked(ConsoleOut, {head, entryLine, " de \"", in.path, "\" : la syllabe ",
                                    std::string_view(syllable), " (ligne ", captionLine,
                                    " du fichier \".txt\") a ", joined, " ", w.one, "s, ",
                                    std::string_view(entries)});
      WriteLineChecked(ConsoleOut,
                       {"    il y manque ", count, " \"&\" : ", kTooLate});
      return;
    }
    case TextDifferenceKind::kExtraMark: {
      const std::string syllables = QuotedTexts(in.syllableTexts, d.syllable, d.count + 1);
      const std::string entry = QuotedTexts(in.entryTexts, d.timing, 1);
      WriteLineChecked(ConsoleOut, {head, entryLine, " de \"", in.path, "\" : ", w.the, " ",
                                    std::string_view(entry), " minute ", joined,
                                    " syllabes, ", std::string_view(syllables), " (ligne ",
                                    captionLine, " du fichier \".txt\")"});
      WriteLineChecked(ConsoleOut,
                       {"    il y a ", count, " \"&\" en trop : ", kTooEarly});
      return;
    }
    // Prints nothing, as ShowTypo words this kind; ShowTimingTextNotices chooses between the two
    // functions with IsShift.
    case TextDifferenceKind::kTypo:
      return;
  }
}

}  // namespace

// Copies each text out of the track's data, so the result does not depend on the track's lifetime.
// A label without text still gets an entry, which keeps index k on the k-th label.
std::vector<TimingText> LabelTexts(const LabelTrack& track) {
  std::vector<TimingText> texts;
  texts.reserve(track.labels.size());
  for (const Label& label : track.labels) texts.push_back({label.line, std::string(label.text)});
  return texts;
}

// Here path only names the file in the notices; the entry texts arrive already read.
void ShowTimingTextNotices(std::span<const TimingText> entries, TimingTextSource source,
                           const CaptionText& caption, std::string_view path) {
  std::vector<std::string> entryTexts;
  std::vector<std::string> entrySung;
  bool anyText = false;
  for (const TimingText& entry : entries) {
    ActOnBreak();
    entryTexts.push_back(ComparableText(entry.text));
    // Built from the cleaned text just pushed, so the push has to come first.
    entrySung.push_back(SungForm(entryTexts.back()));
    anyText = anyText || !entrySung.back().empty();
  }
  // Judged on the sung forms: when each of them is empty, or there are no entries, there is
  // nothing to compare and the caption text is not read.
  if (!anyText) return;
  // The syllables that an entry times, no more.
  std::vector<Syllable> syllables;
  std::vector<std::string> syllableTexts;
  std::vector<std::string> syllableSung;
  SyllableReader reader(caption);
  Syllable syllable;
  // The size test stands first, so no syllable is read once each entry has one. With 10 entries
  // and 12 syllables the last two stay unread; with 8 syllables the loop ends when ReadSyllable
  // returns false.
  while (syllables.size() < entries.size() && ReadSyllable(reader, syllable)) {
    ActOnBreak();
    syllableSung.push_back(SungForm(syllable.text));
    syllableTexts.push_back(syllable.text);
    // Moved last, because the two lines above still need the text.
    syllables.push_back(std::move(syllable));
  }
  // The sung forms decide what differs; the indexes in each result then look up the texts and
  // lines to show, which works only because the vectors were filled in step.
  const std::vector<TextDifference> differences =
      FindTextDifferences(entrySung, syllableSung);
  // Made only now that the vectors have stopped growing, since a reallocation would leave its
  // spans dangling. Both sets of words are constants of the same type, so the reference binds to
  // the constant itself and not to a temporary copy.
  const NoticeInput in{entries, entryTexts, syllables, syllableTexts,
                       source == TimingTextSource::kLabelTrack ? kLabelWords : kPairWords,
                       path};
  std::size_t shifts = 0;
  std::size_t typos = 0;
  for (const TextDifference& d : differences) {
    if (IsShift(d)) {
      // Counting goes on after printing stops: with 7 shifts the first 5 are named and the count
      // still reaches 7 for the summary below.
      if (++shifts <= kNoticeLimit) ShowShift(in, d);
    } else if (++typos <= kNoticeLimit) {
      ShowTypo(in, d);
    }
  }
  if (shifts > kNoticeLimit) {
    WriteLineChecked(ConsoleOut, {" ** ", Piece::Count(static_cast<std::int64_t>(shifts)),
                                  " decalages en tout, les ",
                                  Piece::Count(static_cast<std::int64_t>(kNoticeLimit)),
                                  " premiers sont nommes"});
  }
  // Unlike the shifts, the typos get their total even when each of them was named above.
  if (typos > 0) {
    WriteLineChecked(ConsoleOut, {" ** ", Piece::Count(static_cast<std::int64_t>(typos)),
                                  " texte(s) de ", in.words.one,
                                  " different(s) de leur syllabe, sans decalage"});
  }
}

// Example of a cut: in a longer text with a two-byte character at offsets 39 and 40, end starts at
// 40 on the continuation byte, steps back to 39 and stops, so 39 bytes and "..." are shown.
std::string ShownText(std::string_view text) {
  std::size_t end = text.size() <= kMaxShownTokenBytes ? text.size() : kMaxShownTokenBytes;
  // Never half a character: back to the start of the one that is cut.
  if (end < text.size()) {
    while (end > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[end]))) --end;
  }
  std::string shown;
  // Escaping comes after the cut, so the limit counts bytes of the text itself, and the result can
  // be longer when control bytes are written as \xNN.
  AppendEscapingControls(shown, text.substr(0, end));
  if (end < text.size()) shown += "...";
  return shown;
}
