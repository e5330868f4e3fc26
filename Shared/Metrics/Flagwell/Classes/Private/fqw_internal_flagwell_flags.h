// The flag library's own flags: the committed configuration of its own
// package for the signed-out user, read by the flat-file store and the
// syncers.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_INTERNAL_FLAGWELL_FLAGS_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_INTERNAL_FLAGWELL_FLAGS_H_

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"

// Read access to the flag library's own flags; it adds nothing to the read
// access of a flag set.
class FQWInternalFlagwellFlagsProtocol : public FQWBaseFlagwellFlagsProtocol {};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_INTERNAL_FLAGWELL_FLAGS_H_
