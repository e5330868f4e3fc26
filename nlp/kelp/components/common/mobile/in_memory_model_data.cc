#include "nlp/kelp/components/common/mobile/in_memory_model_data.h"

#include <climits>

#include "absl/log/log.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"

namespace nlp_kelp {
namespace mobile {

bool InMemoryModelData::GetTaskSpec(TaskSpec* spec) const {
  const DataBlobView view = GetData(kTaskSpecDataStoreEntryName);
  if (view.data() == nullptr) {
    LOG(ERROR) << "Can't find data blob for TaskSpec, i.e., entry "
               << kTaskSpecDataStoreEntryName;
    return false;
  }
  if (view.size() > static_cast<uint64_t>(INT_MAX) ||
      !spec->ParseFromArray(view.data(), static_cast<int>(view.size()))) {
    LOG(ERROR) << "Error parsing TaskSpec";
    return false;
  }
  return true;
}

bool FillTaskContextFromSpec(TaskContext* context, const TaskSpec& spec) {
  if (context == nullptr) return false;
  for (const TaskInput& input : spec.input()) {
    if (input.part_size() == 0) continue;
    if (input.part_size() > 1) {
      LOG(ERROR) << "Unsupported: TaskInput " << input.name() << " has "
                 << input.part_size() << " > 1 files";
      return false;
    }
    context->SetInputPath(input.name(), input.part(0).file_name());
  }
  for (const auto& parameter : spec.parameter()) {
    context->SetParameter(parameter.name(), parameter.value());
  }
  return true;
}

}  // namespace mobile
}  // namespace nlp_kelp
