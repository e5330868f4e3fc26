// Reading a binary standard vector FST that came from outside. OpenFst's
// reader trusts the counts in the file (it reserves the header's states and
// each state's arcs before reading them) and its algorithms trust the arcs'
// target states and the stored properties: the bytes are checked first,
// the stored properties are dropped, and no exception of the library gets
// out.
#ifndef INPUTMETHOD_KEYBOARD_LM_TRANSLIT_VECTOR_FST_READER_H_
#define INPUTMETHOD_KEYBOARD_LM_TRANSLIT_VECTOR_FST_READER_H_

#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "inputmethod/keyboard/lm/translit/openfst.h"

namespace nlp_fst_grammar {

// OK when `bytes` hold a whole "vector" FST of "standard" arcs whose counts
// fit in the bytes, whose start and arc targets are states, whose labels
// are not negative and whose weights are members of the semiring.
absl::Status CheckStdVectorFstBytes(absl::string_view bytes);

// Null (with a logged reason) when the check fails or OpenFst refuses the
// bytes. `source` names them in the log.
std::unique_ptr<fst::StdVectorFst> ReadStdVectorFst(absl::string_view bytes,
                                                    const std::string& source);

// True when some cycle of arcs writing nothing on the output side holds a
// negative weight. Composed with a text, such a transducer gives lattices
// whose shortest distances do not converge (the search never ends).
bool HasNegativeOutputEpsilonCycle(const fst::StdVectorFst& fst);

}  // namespace nlp_fst_grammar

#endif  // INPUTMETHOD_KEYBOARD_LM_TRANSLIT_VECTOR_FST_READER_H_
