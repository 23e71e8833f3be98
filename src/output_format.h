#ifndef VORNA_OUTPUT_FORMAT_H_
#define VORNA_OUTPUT_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The files a run can write, each sortie/NAME and its extension.
enum class OutputFormat { kSami, kAss, kSubRip, kWebVtt, kAssKaraoke, kLabelTrack, kHtml };

// What a format is made from.
enum class OutputSource {
  kScreens,     // the karaoke's screens
  kFrameTable,  // the syllable times alone
  // The whole song: its caption lines, colours, settings and timing, if
  // any.
  kSong,
};

struct OutputFormatName {
  OutputFormat format;         // the row's place in kOutputFormats
  std::string_view name;       // on the command line and in the console's lines
  std::string_view extension;  // of sortie/NAME
  // In --help's list of formats, after the name; a line end starts a new
  // line under the first.
  std::string_view help;
  OutputSource source;
  // Whether the caption text's other mark-up and the intro file's text
  // outside its blocks reach the file; the console names the formats that
  // leave them out.
  bool keepsAllMarkup;
  // Whether "all" writes it: the \kf karaoke and the studio page came
  // after "all" was a set of files, and are written only when named.
  bool inAll = true;
};

// In the order the files are written and named everywhere; "all" is every
// one of them but ass-k and html. A new format is one row here, its writer, and the
// row that says how the writer is made (kWriterRows, outputs.cc).
constexpr OutputFormatName kOutputFormats[] = {
    {OutputFormat::kSami, "smi", ".smi", "SAMI, sortie/NAME.smi (the default)",
     OutputSource::kScreens, true},
    {OutputFormat::kAss, "ass", ".ass", "Advanced SubStation Alpha, sortie/NAME.ass",
     OutputSource::kScreens, false},
    {OutputFormat::kSubRip, "srt", ".srt", "SubRip, sortie/NAME.srt", OutputSource::kScreens,
     false},
    {OutputFormat::kWebVtt, "vtt", ".vtt", "WebVTT, sortie/NAME.vtt", OutputSource::kScreens,
     false},
    {OutputFormat::kAssKaraoke, "ass-k", ".k.ass",
     "the karaoke as ASS with a \\kf tag per syllable (a\n"
     "fill that sweeps each one, in libass; retimed in\n"
     "Aegisub), sortie/NAME.k.ass",
     OutputSource::kScreens, false, false},
    {OutputFormat::kLabelTrack, "labels", ".labels.txt",
     "the song's timing as an Audacity label track,\n"
     "sortie/NAME.labels.txt (File > Import > Labels)",
     OutputSource::kFrameTable, true},
    {OutputFormat::kHtml, "html", ".html",
     "the studio page, sortie/NAME.html: the song's\n"
     "karaoke over your own media in a browser, to time\n"
     "and fix its syllables",
     OutputSource::kSong, true, false},
};
constexpr std::size_t kOutputFormatCount = std::size(kOutputFormats);

constexpr bool RowsInFormatOrder() {
  for (std::size_t i = 0; i < kOutputFormatCount; ++i) {
    if (static_cast<std::size_t>(kOutputFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(RowsInFormatOrder(), "kOutputFormats holds each format at its enum's place");

constexpr const OutputFormatName& EntryOf(OutputFormat format) {
  return kOutputFormats[static_cast<std::size_t>(format)];
}
constexpr std::string_view NameOf(OutputFormat format) { return EntryOf(format).name; }

// The largest of the run's settings in milliseconds: a day.
constexpr std::int32_t kMaxOptionMilliseconds = 86400000;

// What a run writes: the formats, in the order of kOutputFormats, each once;
// when to clear the display after the last syllable (milliseconds); and
// what replaces, for this run, color.ini's leadIn and pauseThreshold and the
// template's <TITLE> (plain text, in the console's encoding).
struct OutputChoice {
  std::vector<OutputFormat> formats = {OutputFormat::kSami};
  std::optional<std::int32_t> clearAfter;
  // The video's size in pixels, width then height, that the ASS script is
  // laid out for (--resolution); without it the script's own 640x480.
  std::optional<std::pair<int, int>> resolution;
  std::optional<std::int32_t> leadIn;
  std::optional<std::int32_t> pauseThreshold;
  std::optional<std::string> title;

  bool Has(OutputFormat format) const {
    for (OutputFormat f : formats) {
      if (f == format) return true;
    }
    return false;
  }
};

#endif  // VORNA_OUTPUT_FORMAT_H_
