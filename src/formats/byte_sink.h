#ifndef VORNA_FORMATS_BYTE_SINK_H_
#define VORNA_FORMATS_BYTE_SINK_H_

#include <cstddef>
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
  // For a writer that lays its bytes out itself: where up to most bytes
  // may be laid out in place, or null (Write them then). Claim counts the
  // bytes laid out there, at most most, as written.
  virtual char* Room(std::size_t most) {
    static_cast<void>(most);
    return nullptr;
  }
  virtual void Claim(std::size_t count) { static_cast<void>(count); }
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
  char* Room(std::size_t most) override { return WriteRoom(file_, most); }
  void Claim(std::size_t count) override { ClaimWritten(file_, count); }

  const TextFile& file() const { return file_; }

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
