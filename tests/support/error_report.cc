/*
 * Matches a text against an expected runtime error report by checking its total length first and
 * then each part at its fixed offset, and prints both sides when they differ.
 */
#include "support/error_report.h"

#include <cstdio>
#include <string>

namespace {

bool IsHexGroup(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

::testing::AssertionResult IsErrorReport(std::string_view text, int code,
                                         std::string_view before,
                                         std::string_view after) {
  // The fixed words take 18 characters and an int at most 11, so the head and its NUL fit in 32.
  char head[32];
  std::snprintf(head, sizeof head, "Runtime error %03d at ", code);
  const std::string_view headView(head);
  // head, "XXXX:XXXX" and "."
  const std::size_t reportSize = headView.size() + 10;
  std::string_view rest = text;
  // The exact length comes first: it keeps the substr calls below within the text, where a start
  // past the end would throw. For code 2 the head has 21 characters, so the report has 31.
  bool matches = rest.size() == before.size() + reportSize + after.size() &&
                 rest.substr(0, before.size()) == before;
  if (matches) {
    rest.remove_prefix(before.size());
    std::string_view location = rest.substr(headView.size(), 9);
    matches = rest.substr(0, headView.size()) == headView &&
              IsHexGroup(location.substr(0, 4)) && location[4] == ':' &&
              IsHexGroup(location.substr(5)) &&
              rest.substr(headView.size() + 9) == "." + std::string(after);
  }
  if (matches) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << ::testing::PrintToString(std::string(before))
         << " + \"" << head << "XXXX:XXXX.\" + "
         << ::testing::PrintToString(std::string(after)) << "\n  actual "
         << ::testing::PrintToString(std::string(text));
}
