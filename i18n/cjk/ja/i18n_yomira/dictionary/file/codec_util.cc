#include "i18n/cjk/ja/i18n_yomira/dictionary/file/codec_util.h"

#include <ostream>

#include "absl/base/internal/endian.h"

namespace i18n_yomira {
namespace dictionary {
namespace filecodec_util {

void WriteInt(int32_t value, std::ostream* stream) {
  char bytes[4];
  absl::little_endian::Store32(bytes, static_cast<uint32_t>(value));
  stream->write(bytes, sizeof(bytes));
}

int32_t ReadInt(const char* p) {
  return static_cast<int32_t>(absl::little_endian::Load32(p));
}

}  // namespace filecodec_util
}  // namespace dictionary
}  // namespace i18n_yomira
