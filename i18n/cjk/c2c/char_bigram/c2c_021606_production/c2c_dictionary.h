// The table of contents of the conversion tables compiled into the program
// (generated at build time from Debian's OpenCC dictionaries).
#ifndef I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_DICTIONARY_H_
#define I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_DICTIONARY_H_

#include <cstdint>

namespace c2c_021606_production {

struct C2CDictionaryEntry {
  const char* name;  // null ends the list
  const void* data;
  uint64_t size;
  uint8_t md5[16];  // of the bytes; not checked when loading
};

// The four tables "Q_C2C.dic.sc2tc_unigram", "Q_C2C.dic.sc2tc_bigram",
// "Q_C2C.dic.tc2sc_unigram" and "Q_C2C.dic.tc2sc_bigram", then an entry with
// a null name.
const C2CDictionaryEntry* c2c_dictionary_create();
int c2c_dictionary_size();

}  // namespace c2c_021606_production

#endif  // I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_DICTIONARY_H_
