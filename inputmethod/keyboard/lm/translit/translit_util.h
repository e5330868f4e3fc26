// Text to finite-state machines over Unicode code points and back. In
// character mode a label is a code point and 0 is epsilon; every word is
// closed by a one-code-point end-of-word symbol before it meets a
// transliteration transducer. Malformed UTF-8 never stops these functions:
// each byte that does not start a valid sequence is one U+FFFD label.
#ifndef INPUTMETHOD_KEYBOARD_LM_TRANSLIT_TRANSLIT_UTIL_H_
#define INPUTMETHOD_KEYBOARD_LM_TRANSLIT_TRANSLIT_UTIL_H_

#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "inputmethod/keyboard/lm/translit/openfst.h"

namespace keyboard {
namespace transliteration {

// The code point of a symbol of exactly one code point; anything else is a
// programming error and stops the process.
int GetUTF8Code(absl::string_view symbol);
int GetUTF8Code(char byte);

// The code points of `text`; with `append_epsilon`, one 0 after them.
std::vector<int> String2UTFVector(const std::string& text,
                                  bool append_epsilon);

// Drops the last `count` code points of `*text` (all of them when there are
// not more).
void RemoveEndOfWord(int count, std::string* text);

// Closes every accepted path of `*fst` with one end-of-word arc (carrying
// the old final cost) into a single new final state. `loop` makes the
// machine a closure over words; `optional` adds a twin of each end-of-word
// arc with output epsilon.
void AddEndOfWord(const std::string& eow_symbol, bool loop, bool optional,
                  fst::StdVectorFst* fst);

// Adds one cycle through the start state that reads `second` (or, with
// `label` >= 1, epsilons ending in `label`) and writes `first`; the whole
// `weight` sits on its first arc. With a label, `first` must not be empty.
void AddPaths(const std::string& first, const std::string& second,
              double weight, bool append_epsilon, fst::StdVectorFst* fst,
              int label);
void AddPaths(const std::string& first, const std::string& second,
              double weight, fst::StdVectorFst* fst, int label);

// A linear acceptor of `text`. With `symbols`, each white-space-separated
// token is one symbol (added to the table); otherwise white space is
// dropped and each code point is one label. `labels`, when given, receives
// every label used.
fst::StdVectorFst GetSymbolFst(absl::string_view text,
                               fst::SymbolTable* symbols,
                               absl::flat_hash_set<int>* labels);
fst::StdVectorFst BuildStringFst(const std::string& text);

// "<words> <word subs> <word dels> <word ins> <chars> <char subs> <char
// dels> <char ins>" of the cheapest alignment of `hypothesis` to
// `reference` (white space excluded from the characters).
std::string ShowErrors(absl::string_view reference,
                       absl::string_view hypothesis);

}  // namespace transliteration
}  // namespace keyboard

#endif  // INPUTMETHOD_KEYBOARD_LM_TRANSLIT_TRANSLIT_UTIL_H_
