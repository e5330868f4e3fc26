// Registers the two phrase features for test and benchmark binaries. The
// product registers them with the decoder front, which lies above this
// library; never link both.
#include "nlp/corvin/base/registerer.h"
#include "nlp/corvin/mt/feature_function.h"

namespace corvin_mt {
namespace {

using Registration =
    corvin::base::RegistererWrapper<FeatureFunctionRegisterer>;
template <typename T>
using Class = corvin::base::ClassRegisterer<FeatureFunction, T, FFSpec_FF>;

const Registration cdefault("OfflineCDefault", "OFFLINE_CDEFAULT", "testing",
                            0, &Class<OfflineCDefault>::Create);
const Registration phrase("OfflinePhrase", "OFFLINE_PHRASE", "testing", 0,
                          &Class<OfflinePhrase>::Create);

}  // namespace
}  // namespace corvin_mt
