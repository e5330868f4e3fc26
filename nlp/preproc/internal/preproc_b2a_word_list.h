// The British-to-American spelling list of PreprocB2A, as one text: a line
// feed, then lines of a British spelling, a tab and the American spelling,
// all in ASCII lower case; lines starting with "#" are comments.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_B2A_WORD_LIST_H_
#define NLP_PREPROC_INTERNAL_PREPROC_B2A_WORD_LIST_H_

#include "absl/strings/string_view.h"

namespace nlp {

// Built on first use from the word lists and their spelling rules; lives
// for the whole process.
absl::string_view GetB2AWordList();

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_B2A_WORD_LIST_H_
