// Pointers written into component specification texts, so that a component
// can find a model that lies in memory the caller keeps alive.
#ifndef NLP_KELP_MOBILE_SIMPLE_PTOA_H_
#define NLP_KELP_MOBILE_SIMPLE_PTOA_H_

#include <string>

#include "absl/strings/string_view.h"

namespace nlp_kelp::mobile {

// Lower-case hex digits, no prefix, no leading zeros ("0" for null).
std::string SimplePtoa(const void* p);

// Reads an address written by SimplePtoa: hex digits of either case, an
// optional "0x" and ASCII blanks around. False for a null `out`, and after
// an error for anything else (a sign, an overflow of 64 bits, another
// character), `*out` then unchanged.
bool SimpleAtop(absl::string_view text, void** out);

}  // namespace nlp_kelp::mobile

#endif  // NLP_KELP_MOBILE_SIMPLE_PTOA_H_
