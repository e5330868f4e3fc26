// A byte sink that appends to an absl::Cord, adopting large external
// fragments instead of copying them.
#ifndef STRINGS_CORD_BYTE_SINK_H_
#define STRINGS_CORD_BYTE_SINK_H_

#include <cstddef>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "strings/bytestream.h"

class VANTRx_CordByteSink : public VANTRx_strings::ByteSink {
 public:
  // `dest` is not owned and must outlive the sink.
  explicit VANTRx_CordByteSink(absl::Cord* dest) : dest_(dest) {}

  void Append(const char* bytes, size_t n) override;
  // Appends `data` as an external node; `deleter(arg)` runs once neither
  // the cord nor any copy of it needs the memory.
  void AppendExternalMemory(absl::string_view data, void* arg,
                            void (*deleter)(void*)) override;
  size_t MinAppendExternalMemoryLength() const override { return 512; }
  VANTRx_strings::TypeId GetTypeId() const override {
    return VANTRx_strings::TypeId::For<VANTRx_CordByteSink>();
  }

  absl::Cord* cord() const { return dest_; }

 private:
  absl::Cord* dest_;
};

#endif  // STRINGS_CORD_BYTE_SINK_H_
