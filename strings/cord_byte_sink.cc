#include "strings/cord_byte_sink.h"

#include <utility>

void VANTRx_CordByteSink::Append(const char* bytes, size_t n) {
  dest_->Append(absl::string_view(bytes, n));
}

void VANTRx_CordByteSink::AppendExternalMemory(absl::string_view data,
                                               void* arg,
                                               void (*deleter)(void*)) {
  dest_->Append(absl::MakeCordFromExternal(
      data, [arg, deleter](absl::string_view) { deleter(arg); }));
}
