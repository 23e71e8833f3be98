#ifndef VORNA_OUTPUT_FORMAT_H_
#define VORNA_OUTPUT_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The files a run can write, each sortie/NAME and its extension.
enum class OutputFormat { kSami, kAss, kSubRip, kWebVtt, kLabelTrack, kHtml };

struct OutputFormatName {
  std::string_view name;       // on the command line and in the console's lines
  std::string_view extension;  // of sortie/NAME
  OutputFormat format;
};

// In the order the files are written and named everywhere; "all" is every
// one of them. The label track (the timing as an Audacity label track) is
// written from the frame table, the others from the karaoke's screens.
constexpr OutputFormatName kOutputFormats[] = {
    {"smi", ".smi", OutputFormat::kSami},
    {"ass", ".ass", OutputFormat::kAss},
    {"srt", ".srt", OutputFormat::kSubRip},
    {"vtt", ".vtt", OutputFormat::kWebVtt},
    {"labels", ".labels.txt", OutputFormat::kLabelTrack},
    {"html", ".html", OutputFormat::kHtml},
};
constexpr std::size_t kOutputFormatCount = std::size(kOutputFormats);

constexpr const OutputFormatName& EntryOf(OutputFormat format) {
  return kOutputFormats[static_cast<std::size_t>(format)];
}
constexpr std::string_view NameOf(OutputFormat format) { return EntryOf(format).name; }

// What a run writes: the formats, in the order of kOutputFormats, each once;
// and when to clear the display after the last syllable (milliseconds).
struct OutputChoice {
  std::vector<OutputFormat> formats = {OutputFormat::kSami};
  std::optional<std::int32_t> clearAfter;

  bool Has(OutputFormat format) const {
    for (OutputFormat f : formats) {
      if (f == format) return true;
    }
    return false;
  }
};

#endif  // VORNA_OUTPUT_FORMAT_H_
