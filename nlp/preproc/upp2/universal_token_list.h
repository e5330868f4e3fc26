// The tokens the universal preprocessor keeps whole, in the text format of
// UniversalTokenMatcher::LoadFromString.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_LIST_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_LIST_H_

namespace nlp {
namespace universal_preprocessor {

extern const char kUniversalTokenList[];

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_LIST_H_
