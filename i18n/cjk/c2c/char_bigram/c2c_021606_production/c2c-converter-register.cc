// Registers the engine as "C2CConverter021606".
#include "i18n/cjk/c2c/c2c_converter_interface.h"
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_converter_021606.h"

namespace c2c_021606_production {
namespace {

C2CConverterInterface* NewC2CConverter021606(const char* argument) {
  return new C2CConverter021606(argument);
}

const auto kRegistration = util_registration::internal::RegisterStatically<
    C2CConverterInterfaceRegisterer>("C2CConverter021606", __FILE__,
                                     NewPermanentCallback(
                                         &NewC2CConverter021606));

}  // namespace
}  // namespace c2c_021606_production
