// Part-of-speech id ranges of the Japanese tokenizer.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_POS_MATCHER_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_POS_MATCHER_H_

#include <cstdint>

namespace i18n_yomira {
namespace tokenizer {

class POSMatcher {
 public:
  // Inclusive bounds; {0xFFFF, 0xFFFF} ends a list.
  struct Range {
    uint16_t lower;
    uint16_t upper;
  };
};

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_POS_MATCHER_H_
