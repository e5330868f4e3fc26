// The table of contents of the conversion tables compiled into the program
// (generated at build time from Debian's OpenCC dictionaries).
#ifndef I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_DICTIONARY_H_
#define I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_DICTIONARY_H_

#include "file/util/filetoc.h"

namespace c2c_021606_production {

// The digest is not checked when loading.
using C2CDictionaryEntry = FileToc;

// The four tables "Q_C2C.dic.sc2tc_unigram", "Q_C2C.dic.sc2tc_bigram",
// "Q_C2C.dic.tc2sc_unigram" and "Q_C2C.dic.tc2sc_bigram" (in byte order of
// their names), then an entry with a null name. Generated at build time.
const C2CDictionaryEntry* c2c_dictionary_create();
int c2c_dictionary_size();

}  // namespace c2c_021606_production

#endif  // I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_C2C_DICTIONARY_H_
