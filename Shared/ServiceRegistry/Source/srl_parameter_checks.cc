#include "Shared/ServiceRegistry/Source/srl_parameter_checks.h"

#include "Shared/ServiceRegistry/Source/Private/srl_report.h"

bool VANTRx_SRLAssertParameterIsNotNil(const void* parameter) {
  if (parameter != nullptr) return true;
  SRL_REPORT("Parameters provided to Service Registry provider/injector functions must not be nil!");
  return false;
}

bool VANTRx_SRLAssertStringIsNotEmpty(absl::optional<absl::string_view> text) {
  if (text && !text->empty()) return true;
  SRL_REPORT(
      "Strings provided to Service Registry provider/injector functions must "
      "not be the empty string or nil!");
  return false;
}
