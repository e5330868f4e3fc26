#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_sync_after_configuration.h"

#include "base/build_data.h"

int32_t VANTRx_FQWFlagwellBuildData::baselineChangelistAsInt() {
  return static_cast<int32_t>(VANTRx_BuildData::BaselineChangelistAsInt());
}
