// The engine interface behind C2CConverter, and the registry engines are
// created from by name. An engine converts one run of Chinese letters.
#ifndef I18N_CJK_C2C_C2C_CONVERTER_INTERFACE_H_
#define I18N_CJK_C2C_C2C_CONVERTER_INTERFACE_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "util/registration/registerer.h"

enum C2CDirection {
  NOC2C = 0,  // no conversion
  SC2TC = 1,  // simplified to traditional
  TC2SC = 2,  // traditional to simplified
};

class C2CConverterInterface {
 public:
  virtual ~C2CConverterInterface() = default;

  // Converts input[0, input_len) into output. On entry *output_len is the
  // capacity of `output`; on success it is the number of bytes written.
  virtual bool Convert(const char* input, int input_len, char* output,
                       int* output_len, C2CDirection direction) const = 0;
  // `flag` is ignored.
  virtual bool Convert(const char* input, int input_len, char* output,
                       int* output_len, C2CDirection direction,
                       bool flag) const {
    return Convert(input, input_len, output, output_len, direction);
  }
};

// Registry of engines. A creator takes the engine's argument (null when
// there is none) and returns a new engine that the caller owns.
struct C2CConverterInterfaceRegisterer {
  using Creator = ResultCallback1<C2CConverterInterface*, const char*>;

  static bool IsValidName(absl::string_view name) {
    return util_registration::internal::GetRegistry<Creator>()->Contains(name);
  }
  static std::vector<std::string> GetNames() {
    return util_registration::internal::GetRegistry<Creator>()->GetNames();
  }
  // The name must be registered.
  static C2CConverterInterface* Create(absl::string_view name,
                                       const char* argument) {
    auto* creator = static_cast<Creator*>(
        util_registration::internal::GetRegistry<Creator>()
            ->Lookup(name)
            .object);
    return creator->Run(argument);
  }
};

#endif  // I18N_CJK_C2C_C2C_CONVERTER_INTERFACE_H_
