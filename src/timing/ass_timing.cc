/*
 * Turns the bytes of an ASS file into a track's labels. ParseAssTiming walks the lines, ReadEvent
 * cuts a Dialogue line into fields, and EventTextReader splits its text into draft syllables that
 * point into track.data by offset. Once the whole file has passed, the events are put in order of
 * start, NoteEventOrder fills the notices, and the labels are made. ReadAssTiming wraps this with
 * the file read and turns a fault into a stop; ShowAssEventNotices prints the notices afterwards.
 */
#include "timing/ass_timing.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <unordered_map>

#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/error_numbers.h"
#include "textio/io_state.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"
#include "timing/label_check.h"

namespace {

// The limit of a label's 32-bit times, held in 64 bits so that a sum past it can still be compared
// before it is narrowed.
constexpr std::int64_t kMaxTime = std::numeric_limits<std::int32_t>::max();
// U+2060 WORD JOINER: invisible; the program writes it after a backslash
// that starts no escape and as the text of a syllable with none.
constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters only, whatever the locale; the bytes of UTF-8 sequences pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Strips control bytes as well as blanks. The casts matter where char is signed: a UTF-8 byte of
// 0x80 or more would be negative there and be cut off as a blank.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return text;
}

// Where the fields an event needs stand among its comma-separated fields.
struct EventFormat {
  // These defaults serve events met before a Format line. The count includes the text, so such an
  // event needs nine commas before its text.
  std::size_t count = 10;
  std::size_t layer = 0;
  std::size_t start = 1;
  std::size_t end = 2;
  std::size_t style = 3;
  std::size_t text = 9;
};
constexpr std::size_t kNoField = std::numeric_limits<std::size_t>::max();

// Replaces the whole format, defaults included. "Start, End, Text" gives count 3, start 0, end 1,
// text 2, and leaves layer and style at kNoField. Only Start and Text are required; of a name
// given twice, the later place wins.
bool ParseFormat(std::string_view names, EventFormat& format) {
  format = EventFormat{0, kNoField, kNoField, kNoField, kNoField, kNoField};
  // While the loop runs, count is the index of the name being read. The break on the last name
  // skips the increment, hence the one after the loop.
  for (std::size_t at = 0;; ++format.count) {
    const std::size_t comma = names.find(',', at);
    const std::string_view name = Trim(names.substr(at, comma - at));
    for (auto [field, wanted] : {std::pair{&format.layer, "layer"}, {&format.start, "start"},
                                 {&format.end, "end"}, {&format.style, "style"},
                                 {&format.text, "text"}}) {
      if (EqualsNoCase(name, wanted)) *field = format.count;
    }
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  ++format.count;
  // Text has to be last because ReadEvent gives the last field the rest of the line, commas
  // included.
  return format.start != kNoField && format.text == format.count - 1;
}

// Digits as a whole number, capped far above any time the program takes.
bool ParseWholeNumber(std::string_view digits, std::int64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    // The cap keeps the next step, and the later products to milliseconds, inside 64 bits however
    // many digits there are, yet stays far enough above kMaxTime for the range checks to fail.
    value = std::min<std::int64_t>(value * 10 + (c - '0'), kMaxTime * 100);
  }
  return true;
}

// h:mm:ss.cc to milliseconds: any number of digits in each part, the
// fraction a decimal one, rounded to the millisecond, halves up.
bool ParseAssTime(std::string_view field, std::int64_t& ms) {
  field = Trim(field);
  const std::size_t first = field.find(':');
  // With no first colon this searches from npos and finds nothing, so the one test below covers
  // both missing colons. Minutes and seconds have no upper limit: 0:90:00 is 5400000 ms.
  const std::size_t second = field.find(':', first == std::string_view::npos ? first : first + 1);
  if (second == std::string_view::npos) return false;
  // Without a point, the length computed for the seconds runs past the field, and substr cuts it
  // to what is left.
  const std::size_t point = field.find('.', second);
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  if (!ParseWholeNumber(field.substr(0, first), hours) ||
      !ParseWholeNumber(field.substr(first + 1, second - first - 1), minutes) ||
      !ParseWholeNumber(field.substr(second + 1, point - second - 1), seconds)) {
    return false;
  }
  std::int64_t fraction = 0;
  if (point != std::string_view::npos) {
    const std::string_view digits = field.substr(point + 1);
    if (!digits.empty() && !std::all_of(digits.begin(), digits.end(), IsDigit)) return false;
    for (std::size_t i = 0; i < 3; ++i) {
      // Missing digits count as zeros: ".5" is 500 ms, ".05" is 50, and a bare point is 0.
      fraction = fraction * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    }
    // Only the fourth digit decides: ".2345" gives 235. ".9995" gives 1000, which the sum below
    // carries into the next second.
    if (digits.size() > 3 && digits[3] >= '5') ++fraction;
  }
  // Anything too large becomes kMaxTime + 1, so a caller can still tell it from the last valid
  // time.
  ms = std::min(((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction, kMaxTime + 1);
  return true;
}

// One syllable as it is met; its text lies in the track's data.
struct DraftSyllable {
  std::int64_t start = 0;
  std::int64_t finish = 0;
  // Offsets rather than a view, since the string still grows while events are read and may move
  // its bytes.
  std::size_t textBegin = 0;
  std::size_t textEnd = 0;
};

// An event's syllables are the range from firstSyllable up to, not including, syllableEnd in the
// list shared by all events; the two are equal when it has none. Layer and style are views of the
// parsed data, which must outlive the event.
struct DraftEvent {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t line = 0;
  std::string_view layer;
  std::string_view style;
  std::size_t firstSyllable = 0;
  std::size_t syllableEnd = 0;
};

// Splits an event's text into syllables, appended to syllables with their
// texts appended to texts.
class EventTextReader {
 public:
  EventTextReader(std::string& texts, std::vector<DraftSyllable>& syllables)
      : texts_(texts), syllables_(syllables) {}

  // Reads one event's text, the first syllable starting at start. On a fault token is the tag at
  // fault. The caller passes the same variable as text and token; this works because text is a
  // copy of the view.
  AssFault Read(std::string_view text, std::int64_t start, std::string_view& token) {
    cursor_ = start;
    open_ = false;
    for (std::size_t at = 0; at < text.size();) {
      // A brace that is never closed opens no block and is read as plain text.
      const std::size_t close = text[at] == '{' ? text.find('}', at) : std::string_view::npos;
      if (close != std::string_view::npos) {
        const AssFault fault = ReadBlock(text.substr(at + 1, close - at - 1), token);
        if (fault != AssFault::kNone) return fault;
        at = close + 1;
      } else {
        at = ReadCharacter(text, at);
      }
    }
    // No tag follows the last syllable to close it, so it is closed here.
    Finish();
    return AssFault::kNone;
  }

 private:
  // The tags of one override block; only the \k family matters here.
  AssFault ReadBlock(std::string_view block, std::string_view& token) {
    // What stands before the first backslash is a remark and is skipped. Two timing tags in one
    // block each count: {\k20\k30} makes a gap of 200 ms, then a syllable of 300 ms.
    for (std::size_t at = block.find('\\'); at != std::string_view::npos;) {
      const std::size_t next = block.find('\\', at + 1);
      const std::string_view tag = block.substr(at, next - at);
      const AssFault fault = ReadTag(tag, token);
      if (fault != AssFault::kNone) return fault;
      at = next;
    }
    return AssFault::kNone;
  }

  AssFault ReadTag(std::string_view tag, std::string_view& token) {
    // tag is "\" then its name and value: \k50, \K50, \kf50, \ko50.
    if (tag.size() < 2 || (tag[1] != 'k' && tag[1] != 'K')) return AssFault::kNone;
    std::size_t valueAt = 2;
    // Only the lower-case k takes an f or o after it; \Kf falls to the next test and is passed
    // over as another tag.
    if (tag[1] == 'k' && tag.size() > 2 && (tag[2] == 'f' || tag[2] == 'o')) {
      valueAt = 3;
    } else if (tag.size() > 2 && ((tag[2] >= 'a' && tag[2] <= 'z') || (tag[2] >= 'A' && tag[2] <= 'Z'))) {
      return AssFault::kNone;  // another tag: \kt, \kappa...
    }
    // Set before the value is checked, so that a fault shows the tag it comes from.
    token = Trim(tag);
    const std::string_view value = Trim(tag.substr(valueAt));
    std::int64_t centiseconds = 0;
    // An empty value fails too, so a bare \k is a bad duration. A minus sign counts as a negative
    // duration only when digits follow it.
    if (!ParseWholeNumber(value, centiseconds)) {
      std::int64_t ignored = 0;
      return value.starts_with('-') && ParseWholeNumber(value.substr(1), ignored)
                 ? AssFault::kNegativeDuration
                 : AssFault::kBadDuration;
    }
    // The syllable before is closed first, so that its text ends where the new one's begins.
    Finish();
    open_ = true;
    current_ = DraftSyllable{cursor_, cursor_ + centiseconds * 10, texts_.size(), texts_.size()};
    hasText_ = false;
    // The time moves on even if the tag turns out to be a gap. From 2000 ms, \k50 gives 2000 to
    // 2500, and the next tag starts at 2500.
    cursor_ = current_.finish;
    // Checked at each tag, gaps included, so that every syllable kept fits the 32-bit times of its
    // label.
    return cursor_ > kMaxTime ? AssFault::kTimeOutOfRange : AssFault::kNone;
  }

  // Appends the character at index at as it shows; returns the index
  // after it. A syllable with any character is one, even if it shows none.
  std::size_t ReadCharacter(std::string_view text, std::size_t at) {
    // Set before the character is looked at: a syllable whose only text is a word joiner is kept,
    // with empty text.
    hasText_ = true;
    if (text.compare(at, kWordJoiner.size(), kWordJoiner) == 0) return at + kWordJoiner.size();
    // A backslash that ends the text has nothing to escape and shows as itself; control bytes such
    // as tabs become blanks.
    if (text[at] != '\\' || at + 1 >= text.size()) {
      Append(static_cast<unsigned char>(text[at]) < 0x20 ? ' ' : text[at]);
      return at + 1;
    }
    const char escaped = text[at + 1];
    if (escaped == 'h' || escaped == 'n' || escaped == 'N') {
      Append(' ');
      return at + 2;
    }
    // Both bytes are consumed here, so Read never takes the escaped brace for the start of a
    // block.
    if (escaped == '{' || escaped == '}') {
      Append(escaped);
      return at + 2;
    }
    // Only the backslash is consumed. In a backslash, a word joiner and "n", the joiner is dropped
    // on the next call and the "n" shows as a letter, not as a line break.
    Append('\\');
    return at + 1;
  }

  void Append(char c) {
    // Text before the event's first tag has no open syllable and is dropped.
    if (open_) texts_.push_back(c);
  }

  void Finish() {
    if (!open_) return;
    open_ = false;
    current_.textEnd = texts_.size();
    // A tag with nothing after it times a gap.
    if (hasText_) syllables_.push_back(current_);
  }

  std::string& texts_;
  std::vector<DraftSyllable>& syllables_;
  std::int64_t cursor_ = 0;
  bool open_ = false;
  bool hasText_ = false;
  DraftSyllable current_;
};

// The fields of an event line after its kind and colon.
AssFault ReadEvent(std::string_view fields, const EventFormat& format, DraftEvent& event,
                   std::string_view& token) {
  std::vector<std::string_view> values;
  std::size_t at = 0;
  // Stops one field short of the count: with ten fields, nine commas split the line and any later
  // comma belongs to the text.
  while (values.size() + 1 < format.count) {
    const std::size_t comma = fields.find(',', at);
    if (comma == std::string_view::npos) {
      token = Trim(fields);
      return AssFault::kMissingFields;
    }
    values.push_back(fields.substr(at, comma - at));
    at = comma + 1;
  }
  values.push_back(fields.substr(at));
  token = Trim(values[format.start]);
  if (!ParseAssTime(values[format.start], event.start)) return AssFault::kBadTime;
  if (event.start > kMaxTime) return AssFault::kTimeOutOfRange;
  // Without an End field the event ends where it starts, so no event after it in time order can
  // overlap it.
  event.end = event.start;
  if (format.end != kNoField) {
    token = Trim(values[format.end]);
    if (!ParseAssTime(values[format.end], event.end)) return AssFault::kBadTime;
  }
  if (format.style != kNoField) event.style = Trim(values[format.style]);
  if (format.layer != kNoField) event.layer = Trim(values[format.layer]);
  // On success token carries the text to the caller, not trimmed, since blanks belong to the
  // syllables.
  token = values[format.text];
  return AssFault::kNone;
}

// The key of an event line ("Dialogue" in "Dialogue: ..."), or empty.
std::string_view LineKey(std::string_view line, std::string_view& rest) {
  // The first colon ends the key, which leaves those of the times in rest. A line without one
  // gives an empty key, which ParseAssTiming reports as no event.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  rest = line.substr(colon + 1);
  return Trim(line.substr(0, colon));
}

bool IsOtherEventKind(std::string_view key) {
  for (std::string_view kind : {"comment", "picture", "sound", "movie", "command"}) {
    if (EqualsNoCase(key, kind)) return true;
  }
  return false;
}

// Goes over the events twice, in file order for those out of order and in time order for overlaps.
// Events without syllables count in neither.
void NoteEventOrder(const std::vector<DraftEvent>& events, const std::vector<std::size_t>& order,
                    AssEventNotices& notices) {
  const DraftEvent* latest = nullptr;
  for (const DraftEvent& event : events) {
    if (event.firstSyllable == event.syllableEnd) continue;
    // latest is the event with the latest start so far. For starts 5, 2, 3, both 2 and 3 are
    // counted against 5, and the first notice names 2 and 5. Equal starts are in order.
    if (latest != nullptr && event.start < latest->start) {
      if (notices.outOfOrder++ == 0) {
        notices.firstOutOfOrderLine = event.line;
        notices.firstOutOfOrderAbove = latest->line;
      }
    } else {
      latest = &event;
    }
  }
  // A row is a style on one layer: events of two layers never push each
  // other aside.
  std::unordered_map<std::string, const DraftEvent*> lastOfRow;
  for (std::size_t index : order) {
    const DraftEvent& event = events[index];
    if (event.firstSyllable == event.syllableEnd) continue;
    std::string row(event.layer);
    // The zero byte keeps layer "1" with style "2x" apart from layer "12" with style "x".
    row += '\0';
    row += event.style;
    const DraftEvent*& last = lastOfRow[row];
    // The count comes last in the condition, so it rises only on a real overlap, and only the
    // first one is recorded.
    if (last != nullptr && event.start < last->end && notices.overlapping++ == 0) {
      notices.firstOverlapLine = event.line;
      notices.firstOverlapOther = last->line;
      notices.firstOverlapStyle = event.style;
    }
    // Keeps the event that ends last, not the one met last: after 0-10 and 1-2, an event at 5
    // still overlaps the first.
    if (last == nullptr || event.end > last->end) last = &event;
  }
}

}  // namespace

// Labels are added only after the last line has passed, so a fault leaves none behind, though
// track.data may already hold some text.
AssLineFault ParseAssTiming(std::string_view data, LabelTrack& track, AssEventNotices& notices) {
  track.kind = TrackKind::kAss;
  if (data.starts_with(kUtf8Mark)) data.remove_prefix(kUtf8Mark.size());
  std::vector<DraftEvent> events;
  std::vector<DraftSyllable> syllables;
  EventTextReader reader(track.data, syllables);
  EventFormat format;
  bool inEvents = false;
  bool sawEvents = false;
  std::int64_t lineNumber = 0;
  for (std::size_t at = 0; at < data.size();) {
    ++lineNumber;
    const std::string_view line = data.substr(at, LineLength(data, at));
    at = AfterLineEnd(data, at);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.starts_with(';')) continue;
    if (trimmed.starts_with('[')) {
      inEvents = EqualsNoCase(trimmed, "[events]");
      sawEvents = sawEvents || inEvents;
      continue;
    }
    // Comes before the Format test, so that the Format line of a styles section never replaces the
    // one for events.
    if (!inEvents) continue;
    std::string_view rest;
    const std::string_view key = LineKey(trimmed, rest);
    if (EqualsNoCase(key, "format")) {
      if (!ParseFormat(rest, format)) return {AssFault::kBadFormat, lineNumber, trimmed};
      continue;
    }
    if (IsOtherEventKind(key)) continue;
    if (!EqualsNoCase(key, "dialogue")) return {AssFault::kNotAnEvent, lineNumber, trimmed};
    DraftEvent event;
    event.line = lineNumber;
    std::string_view token;
    AssFault fault = ReadEvent(rest, format, event, token);
    if (fault == AssFault::kNone) {
      event.firstSyllable = syllables.size();
      fault = reader.Read(token, event.start, token);
      event.syllableEnd = syllables.size();
    }
    if (fault != AssFault::kNone) return {fault, lineNumber, token};
    events.push_back(event);
  }
  // An [Events] section without any Dialogue line is no fault; it gives no labels.
  if (!sawEvents) return {AssFault::kNoEvents, 0, {}};

  // Indices are sorted instead of the events, because NoteEventOrder still needs the file order.
  std::vector<std::size_t> order(events.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return events[a].start < events[b].start;
  });
  NoteEventOrder(events, order, notices);
  track.labels.reserve(syllables.size());
  // Taken only now that the string has stopped growing; the labels' texts point into it.
  const std::string_view texts = track.data;
  for (std::size_t index : order) {
    const DraftEvent& event = events[index];
    for (std::size_t s = event.firstSyllable; s < event.syllableEnd; ++s) {
      const DraftSyllable& syllable = syllables[s];
      track.labels.push_back({static_cast<std::int32_t>(syllable.start),
                              static_cast<std::int32_t>(syllable.finish), event.line,
                              texts.substr(syllable.textBegin,
                                           syllable.textEnd - syllable.textBegin)});
    }
  }
  return {};
}

void ReadAssTiming(TextFile& file, LabelTrack& track, AssEventNotices& notices) {
  StopUnlessText(file);
  std::string data;
  ReadAllBytes(file, data);
  // A failed read has to stop here, or the part that was read would be judged as a bad file.
  CheckIo();
  const AssLineFault fault = ParseAssTiming(data, track, notices);
  if (fault.fault == AssFault::kNone) return;
  TextStopContext context;
  context.file = file.path().view();
  context.line = fault.line;
  // For some faults the token is a whole line, so it is cut to what a report shows.
  context.token = fault.token.substr(0, kMaxShownTokenBytes);
  context.hasToken = fault.fault != AssFault::kNoEvents;
  context.advice = "corrigez cette ligne, ou enregistrez de nouveau le fichier dans Aegisub";
  switch (fault.fault) {
    case AssFault::kNone:
      break;
    case AssFault::kTimeOutOfRange:
      // A time out of range has its own error number; the faults below share the one at the end.
      ErrorStop(kErrorInvalidRealOperation, context, std::source_location::current());
    case AssFault::kNoEvents:
      context.expected = "une section [Events] avec les lignes Dialogue du karaoke";
      context.advice = "enregistrez le karaoke dans Aegisub au format ASS";
      break;
    case AssFault::kNotAnEvent:
      context.expected = "une ligne Dialogue:, Comment: ou Format: dans la section [Events]";
      break;
    case AssFault::kBadFormat:
      context.expected = "une ligne Format: qui nomme Start et Text, Text en dernier";
      break;
    case AssFault::kMissingFields:
      context.expected = "les champs que nomme la ligne Format:, separes par des virgules";
      break;
    case AssFault::kBadTime:
      context.expected = "un temps h:mm:ss.cc";
      break;
    case AssFault::kBadDuration:
      context.expected = "une duree en centiemes de seconde, en chiffres (\\k50)";
      break;
    case AssFault::kNegativeDuration:
      context.expected = "une duree de 0 ou plus";
      break;
  }
  ErrorStop(kErrorInvalidNumber, context, std::source_location::current());
}

// Prints at most one line for each kind of notice, naming the first pair of events and the total.
void ShowAssEventNotices(const AssEventNotices& notices, std::string_view assPath) {
  if (notices.outOfOrder > 0) {
    WriteLineChecked(ConsoleOut,
                     {" ** Attention : la ligne ", Piece::Count(notices.firstOutOfOrderLine),
                      " de \"", assPath, "\" commence avant la ligne ",
                      Piece::Count(notices.firstOutOfOrderAbove),
                      " : les evenements sont lus dans l'ordre de leurs debuts (",
                      Piece::Count(notices.outOfOrder), " hors de l'ordre)"});
  }
  if (notices.overlapping > 0) {
    WriteLineChecked(ConsoleOut,
                     {" ** Attention : la ligne ", Piece::Count(notices.firstOverlapLine),
                      " de \"", assPath, "\" commence avant la fin de la ligne ",
                      Piece::Count(notices.firstOverlapOther), " (style \"",
                      std::string_view(ShownText(notices.firstOverlapStyle)),
                      "\") : leurs syllabes se melent (", Piece::Count(notices.overlapping),
                      " evenement(s) qui en chevauchent un autre)"});
  }
}
