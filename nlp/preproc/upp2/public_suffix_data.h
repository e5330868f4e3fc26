// The tables of the web-address test, generated at build time from the
// Public Suffix List.
#ifndef NLP_PREPROC_UPP2_PUBLIC_SUFFIX_DATA_H_
#define NLP_PREPROC_UPP2_PUBLIC_SUFFIX_DATA_H_

namespace nlp {
namespace universal_preprocessor {

// The rules of the list's ICANN section, verbatim (lower case, UTF-8), each
// ended by a newline; the text also begins with a newline.
extern const char icann_suffix_data[];

// Two-letter country-code domains: row = first letter - 'a', column =
// second letter - 'a'; a cell that is neither blank nor NUL (column 26) is
// a code.
extern const char valid_cctlds_[26][27];

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_PUBLIC_SUFFIX_DATA_H_
