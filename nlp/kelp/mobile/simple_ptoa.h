// Pointers written into component specification texts, so that a component
// can find a model that lies in memory the caller keeps alive.
#ifndef NLP_KELP_MOBILE_SIMPLE_PTOA_H_
#define NLP_KELP_MOBILE_SIMPLE_PTOA_H_

#include <string>

namespace nlp_kelp::mobile {

// Lower-case hex digits, no prefix, no leading zeros ("0" for null).
std::string SimplePtoa(const void* p);

}  // namespace nlp_kelp::mobile

#endif  // NLP_KELP_MOBILE_SIMPLE_PTOA_H_
