#ifndef VORNA_FORMATS_BYTE_SINK_H_
#define VORNA_FORMATS_BYTE_SINK_H_

#include <string>
#include <string_view>

#include "textio/io_state.h"
#include "textio/text_file.h"
#include "textio/text_write.h"

// Where a writer's bytes go, in order.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// Into an open output file; an I/O error is the error report at once. Inline:
// every screen of every text format passes here.
class FileSink : public ByteSink {
 public:
  // file outlives the sink.
  explicit FileSink(TextFile& file) : file_(file) {}
  void Write(std::string_view bytes) override {
    WriteText(file_, bytes);
    CheckIo();
  }

 private:
  TextFile& file_;
};

// Into memory, for a writer's tests and for callers that keep the bytes.
class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_ += bytes; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

#endif  // VORNA_FORMATS_BYTE_SINK_H_
