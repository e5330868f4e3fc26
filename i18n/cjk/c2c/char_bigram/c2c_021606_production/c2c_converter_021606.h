// Converts runs of Chinese letters between simplified and traditional
// characters with four tables compiled into the program: a character table
// and a two-character table per direction. Pairs are tried before single
// characters, so that a character whose conversion depends on its
// neighbour converts in context.
#ifndef I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_CONVERTER_021606_H_
#define I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_CONVERTER_021606_H_

#include <memory>

#include "i18n/cjk/c2c/c2c_converter_interface.h"
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/sorted_array_bt.h"

namespace c2c_021606_production {

class C2CConverter021606 : public C2CConverterInterface {
 public:
  // `argument` is ignored. Aborts when the compiled-in tables are broken.
  explicit C2CConverter021606(const char* argument);
  ~C2CConverter021606() override;

  using C2CConverterInterface::Convert;
  // The output has exactly the input's length; false only when the
  // capacity is smaller than that.
  bool Convert(const char* input, int input_len, char* output, int* output_len,
               C2CDirection direction) const override;

 private:
  std::unique_ptr<SortedArrayBT> sc2tc_unigram_;
  std::unique_ptr<SortedArrayBT> sc2tc_bigram_;
  std::unique_ptr<SortedArrayBT> tc2sc_unigram_;
  std::unique_ptr<SortedArrayBT> tc2sc_bigram_;
};

}  // namespace c2c_021606_production

#endif  // I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_CONVERTER_021606_H_
