#ifndef VORNA_OUTPUT_FORMAT_H_
#define VORNA_OUTPUT_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The files a run can write, each sortie/NAME. and its name.
enum class OutputFormat { kSami, kAss, kSubRip, kWebVtt };

struct OutputFormatName {
  std::string_view name;  // on the command line, and the file's extension
  OutputFormat format;
};

// In the order the files are written and named everywhere; "all" is every
// one of them.
constexpr OutputFormatName kOutputFormats[] = {
    {"smi", OutputFormat::kSami},
    {"ass", OutputFormat::kAss},
    {"srt", OutputFormat::kSubRip},
    {"vtt", OutputFormat::kWebVtt},
};
// In a --format list: sortie/NAME.labels.txt, the timing as an Audacity
// label track, written from the frame table rather than from screens.
constexpr std::string_view kLabelTrackName = "labels";

constexpr std::size_t kOutputFormatCount = std::size(kOutputFormats);

constexpr std::string_view NameOf(OutputFormat format) {
  for (const OutputFormatName& entry : kOutputFormats) {
    if (entry.format == format) return entry.name;
  }
  return {};
}

// What a run writes: the formats, in the order of kOutputFormats, each once;
// and when to clear the display after the last syllable (milliseconds).
struct OutputChoice {
  std::vector<OutputFormat> formats = {OutputFormat::kSami};
  std::optional<std::int32_t> clearAfter;
  // sortie/NAME.labels.txt as well: the timing as an Audacity label track.
  bool labelTrack = false;

  bool Has(OutputFormat format) const {
    for (OutputFormat f : formats) {
      if (f == format) return true;
    }
    return false;
  }
};

#endif  // VORNA_OUTPUT_FORMAT_H_
