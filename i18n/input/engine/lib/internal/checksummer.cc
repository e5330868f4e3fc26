#include "i18n/input/engine/lib/internal/checksummer.h"

#include "util/hash/crc.h"

namespace i18n_input {
namespace engine {

Checksummer::Checksummer(int degree) : crc_(CRC::Default(degree, 0)) {
  crc_->Empty(&low_, &high_);
}

void Checksummer::Extend(const void* data, uint64_t length) {
  crc_->Extend(&low_, &high_, data, length);
}

}  // namespace engine
}  // namespace i18n_input
