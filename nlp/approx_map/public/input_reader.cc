#include "nlp/approx_map/public/input_reader.h"

#include <cstring>

#include "absl/log/log.h"

namespace nlp {
namespace approx_map {

bool MemReader::Read(void* dst, uint64_t n) {
  if (n > available_) {
    LOG(WARNING) << "Not enough bytes: available " << available_
                 << " < required " << n;
    return false;
  }
  if (n > 0) std::memcpy(dst, current_, n);
  Consume(n);
  return true;
}

bool MemReader::ReadToString(std::string* out, uint64_t n) {
  if (n > available_) {
    LOG(WARNING) << "Not enough bytes: " << available_ << " available < "
                 << n << " required ";
    return false;
  }
  out->assign(current_, n);
  Consume(n);
  return true;
}

bool MemReader::Advance(uint64_t n) {
  if (n > available_) return false;
  Consume(n);
  return true;
}

bool SkipPadding(InputReader* reader, uint64_t block_bytes,
                 int padding_factor) {
  if (padding_factor < 1) {
    LOG(WARNING) << "Invalid padding factor: " << padding_factor;
    return false;
  }
  const uint64_t filler = PaddingBytes(block_bytes, padding_factor);
  return filler == 0 || reader->Advance(filler);
}

bool CountFits(const InputReader& reader, uint64_t count,
               uint64_t item_bytes) {
  const uint64_t available = reader.GetNumAvailableBytes();
  if (item_bytes == 0 || count <= available / item_bytes) return true;
  LOG(WARNING) << "Not enough bytes: available " << available
               << " < required " << count << " x " << item_bytes;
  return false;
}

}  // namespace approx_map
}  // namespace nlp
