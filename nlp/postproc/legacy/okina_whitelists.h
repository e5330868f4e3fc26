// Words that begin with an ʻokina (U+02BB) in Hawaiian and Samoan: an
// initial apostrophe becomes an ʻokina only in these words.
#ifndef NLP_POSTPROC_LEGACY_OKINA_WHITELISTS_H_
#define NLP_POSTPROC_LEGACY_OKINA_WHITELISTS_H_

namespace nlp {
namespace legacy_postproc {

extern const char kHawaiianOkinaInitialWords[];  // 758 words
extern const char kSamoanOkinaInitialWords[];    // 12 words

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_OKINA_WHITELISTS_H_
