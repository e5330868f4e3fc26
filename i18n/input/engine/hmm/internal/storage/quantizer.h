// One-byte (by default) codes for non-negative float costs, and back. Codes
// index one ascending table of evenly spaced values from 0 to `max`; a
// quantizer with multiplier m extends the table to m * max, so that the sum
// of m codes decodes in one lookup.
//
//   Quantizer quantizer;                        // 256 codes over [0, 20]
//   int code = quantizer.Encode(-std::log(p));  // stored per entry
//   float log_prob = -quantizer.Decode(code);
//
// Built once by the constructor and read-only afterwards, so one quantizer
// may be shared by any number of threads.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_QUANTIZER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_QUANTIZER_H_

#include <cstdint>
#include <vector>

namespace i18n_input {
namespace engine {
namespace hmm {

class Quantizer {
 public:
  // Multiplier 1, 8 bits, max 20.0.
  Quantizer();
  Quantizer(float max, unsigned bits);
  explicit Quantizer(int multiplier);
  // A width of 0 or of 31 bits and more, or a multiplier below 1, is a
  // programming error and stops the process.
  Quantizer(int multiplier, float max, unsigned bits);

  // Rebuilds the table for the quantizer's multiplier.
  void Init(float max, unsigned bits);

  // The code of the nearest of the first 2^bits table values; half-way
  // values take the lower code. Never above 2^bits - 1, which is also the
  // code of values at or above max and of NaN, so that an undefined cost
  // ranks last.
  int Encode(float value) const;

  // 0.0 for a code above last_index().
  float Decode(unsigned code) const {
    return code > static_cast<unsigned>(last_index_) ? 0.0f : table_[code];
  }

  // multiplier * (2^bits - 1): the highest index of the table.
  int32_t last_index() const { return last_index_; }
  // last_index() + 1 ascending values, entry i being i * max / (2^bits - 1).
  const std::vector<float>& table() const { return table_; }

 private:
  int32_t multiplier_;
  int32_t last_index_ = 0;
  float max_ = 0;
  uint32_t bits_ = 0;
  int32_t levels_ = 0;
  std::vector<float> table_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_QUANTIZER_H_
