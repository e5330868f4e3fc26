// The compiled conversion tables of Util's kana and width conversions,
// generated at build time by tools/gen_yomira_rule_tables.py.
//
// Each table is a double array over UTF-8 bytes plus its output bytes. The
// root is entry 0. A node whose base is b has an output when entry b has
// check b and a negative base; the output, at offset ~base of the table, is
// a 0-terminated string followed by one byte: the number of matched bytes
// to give back. The child for the byte x is entry b + x + 1 when its check
// is b. Every array holds at least b + 257 entries for each base b, so a
// walk needs no bounds check.
#ifndef I18N_CJK_JA_I18N_YOMIRA_BASE_JAPANESE_UTIL_RULE_H_
#define I18N_CJK_JA_I18N_YOMIRA_BASE_JAPANESE_UTIL_RULE_H_

#include <cstdint>

namespace i18n_yomira {
namespace japanese_util_rule {

struct DoubleArray {
  int32_t base;
  uint32_t check;
};

extern const DoubleArray katakana_to_hiragana_da[];
extern const char katakana_to_hiragana_table[];
extern const DoubleArray hiragana_to_katakana_da[];
extern const char hiragana_to_katakana_table[];
extern const DoubleArray halfwidthascii_to_fullwidthascii_da[];
extern const char halfwidthascii_to_fullwidthascii_table[];
extern const DoubleArray fullwidthascii_to_halfwidthascii_da[];
extern const char fullwidthascii_to_halfwidthascii_table[];
extern const DoubleArray fullwidthkatakana_to_halfwidthkatakana_da[];
extern const char fullwidthkatakana_to_halfwidthkatakana_table[];
extern const DoubleArray halfwidthkatakana_to_fullwidthkatakana_da[];
extern const char halfwidthkatakana_to_fullwidthkatakana_table[];
extern const DoubleArray normalize_voiced_sound_da[];
extern const char normalize_voiced_sound_table[];

}  // namespace japanese_util_rule
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_BASE_JAPANESE_UTIL_RULE_H_
