#ifndef VORNA_TEXTIO_ERROR_NUMBERS_H_
#define VORNA_TEXTIO_ERROR_NUMBERS_H_

// Error numbers of the text file layer: a failing operation stores one as
// the pending error, and the error report shows it. The platform's failures
// are mapped onto them in native_file_*.cc.
constexpr unsigned kErrorFileNotFound = 2;
constexpr unsigned kErrorPathNotFound = 3;
constexpr unsigned kErrorTooManyOpenFiles = 4;
constexpr unsigned kErrorAccessDenied = 5;
constexpr unsigned kErrorDiskWrite = 101;
constexpr unsigned kErrorFileNotOpen = 103;
constexpr unsigned kErrorNotOpenForInput = 104;
constexpr unsigned kErrorNotOpenForOutput = 105;
constexpr unsigned kErrorInvalidNumber = 106;
constexpr unsigned kErrorWriteProtected = 150;
constexpr unsigned kErrorDeviceFailure = 162;

#endif  // VORNA_TEXTIO_ERROR_NUMBERS_H_
