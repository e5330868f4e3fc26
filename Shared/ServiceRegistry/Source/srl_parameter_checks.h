// Checks of the arguments of provider and injector functions; a failed
// check is reported.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_SRL_PARAMETER_CHECKS_H_
#define SHARED_SERVICEREGISTRY_SOURCE_SRL_PARAMETER_CHECKS_H_

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

bool VANTRx_SRLAssertParameterIsNotNil(const void* parameter);
bool VANTRx_SRLAssertStringIsNotEmpty(absl::optional<absl::string_view> text);

#endif  // SHARED_SERVICEREGISTRY_SOURCE_SRL_PARAMETER_CHECKS_H_
