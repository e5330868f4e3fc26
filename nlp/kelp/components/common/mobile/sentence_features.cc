#include "nlp/kelp/components/common/mobile/sentence_features.h"

namespace nlp_kelp {
namespace mobile {

template <>
const char* const RegisterableClass<SentenceFeature>::kRegistryName =
    "sentence+index feature function";

KELPM_REGISTER_CLASS(SentenceFeature, "offset", Offset);

}  // namespace mobile
}  // namespace nlp_kelp
