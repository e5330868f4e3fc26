// Tamil word-ending normalisation: a word ending in a doubled consonant
// (consonant + virama) that joins it to a next word starting with the same
// consonant loses that ending ("அந்தக் கதை" -> "அந்த கதை").
#ifndef NLP_PREPROC_INTERNAL_TAMIL_PREPROCESSOR_H_
#define NLP_PREPROC_INTERNAL_TAMIL_PREPROCESSOR_H_

#include <string>

namespace nlp {

class TamilPreProcessor {
 public:
  // Words are the pieces of `text` between spaces (empty pieces dropped);
  // `*result` is them, normalised, joined with single spaces. Returns true.
  static bool ApplyTamilNormalization(const std::string& text,
                                      std::string* result);
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_TAMIL_PREPROCESSOR_H_
