// A running CRC over the default polynomial of one degree, for the
// integrity checks of stored models.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_CHECKSUMMER_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_CHECKSUMMER_H_

#include <cstdint>

class CRC;

namespace i18n_input {
namespace engine {

class Checksummer {
 public:
  // Starts from the CRC of no bytes; `degree` runs from 8 to 128.
  explicit Checksummer(int degree);

  void Extend(const void* data, uint64_t length);
  // The low word of the CRC: what stored models keep and compare.
  uint64_t Value() const { return low_; }

 private:
  const CRC* crc_;  // shared, never freed
  uint64_t low_ = 0;
  uint64_t high_ = 0;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_CHECKSUMMER_H_
