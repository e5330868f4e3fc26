#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_dictionary.h"

namespace c2c_021606_production {
namespace {

alignas(4) const unsigned char kSc2tcUnigram[] = {
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/sc2tc_unigram.inc"
};
alignas(4) const unsigned char kSc2tcBigram[] = {
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/sc2tc_bigram.inc"
};
alignas(4) const unsigned char kTc2scUnigram[] = {
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/tc2sc_unigram.inc"
};
alignas(4) const unsigned char kTc2scBigram[] = {
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/tc2sc_bigram.inc"
};

// Rows of {name, data, size, md5} for the arrays above, then the end mark.
const C2CDictionaryEntry kContents[] = {
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_contents.inc"
    {nullptr, nullptr, 0, {}},
};

}  // namespace

const C2CDictionaryEntry* c2c_dictionary_create() { return kContents; }

int c2c_dictionary_size() {
  return static_cast<int>(sizeof(kContents) / sizeof(kContents[0])) - 1;
}

}  // namespace c2c_021606_production
