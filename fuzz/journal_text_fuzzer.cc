// ReadJournalText on any bytes: a journal it reads writes back to the same
// bytes, and every name it gives stays inside the folder and within the
// song's files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "textio/output_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static constexpr std::string_view kExtensions[] = {".smi", ".ass", ".labels.txt"};
  Journal journal;
  if (!ReadJournalText(bytes, "demo", kExtensions, journal)) return 0;
  if (JournalText(journal) != bytes) std::abort();
  for (const JournalEntry& entry : journal.entries) {
    const std::string path = NewPathOf("sortie", entry);
    if (entry.name.find('/') != std::string::npos || entry.name.rfind("demo.", 0) != 0 ||
        path.find('/', 7) != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
