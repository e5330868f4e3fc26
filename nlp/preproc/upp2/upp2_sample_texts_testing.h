// Texts the tokeniser's benchmark runs over and its recorded-output test
// replays: a long mixed-script text and short interface sentences.
#ifndef NLP_PREPROC_UPP2_UPP2_SAMPLE_TEXTS_TESTING_H_
#define NLP_PREPROC_UPP2_UPP2_SAMPLE_TEXTS_TESTING_H_

#include <string>
#include <vector>

#include "i18n/languages/languages.pb.h"

namespace nlp {
namespace universal_preprocessor {

// One unit of the mixed text: quotes, a price, a date and a time, an e-mail
// and a web address, Cyrillic, Han, half- and full-width forms, Thai, an
// emoticon, a hyphenated word, an abbreviation and a fraction.
const std::string& MixedTextUnit();
// The unit repeated to at least 16 KiB.
const std::string& MixedText();

struct SampleSentences {
  i18n::languages::Language language;
  const char* name;
  std::vector<std::string> sentences;  // 10 to 30 words each
};
// English, German, Russian, Chinese and Thai.
const std::vector<SampleSentences>& ShortSentences();

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UPP2_SAMPLE_TEXTS_TESTING_H_
