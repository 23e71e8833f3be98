#ifndef VORNA_TESTS_SUPPORT_ERROR_REPORT_H_
#define VORNA_TESTS_SUPPORT_ERROR_REPORT_H_

#include <gtest/gtest.h>

#include <string_view>

// Whether text is exactly `before`, then the error report of `code`, then
// `after`. The report reads "Runtime error NNN at XXXX:XXXX.": NNN is the
// code on three digits, and the two groups, the source file's and the
// line's, are four upper-case hexadecimal digits each. On the screen the
// report ends its line: pass "\r\n" as `after`.
::testing::AssertionResult IsErrorReport(std::string_view text, int code,
                                         std::string_view before = {},
                                         std::string_view after = {});

#endif  // VORNA_TESTS_SUPPORT_ERROR_REPORT_H_
