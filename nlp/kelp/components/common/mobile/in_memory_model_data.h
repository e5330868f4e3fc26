// A toolkit model held in one memory image: a data store whose entry
// "TASK-SPEC-#@" holds the model's task specification and whose other
// entries hold its input files, keyed by file name.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_IN_MEMORY_MODEL_DATA_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_IN_MEMORY_MODEL_DATA_H_

#include <string>

#include "absl/strings/string_view.h"
#include "nlp/kelp/components/common/mobile/data_store.h"

namespace nlp_kelp {
namespace mobile {

class TaskContext;
class TaskSpec;

class InMemoryModelData : public memory_image::DataStore {
 public:
  static constexpr char kTaskSpecDataStoreEntryName[] = "TASK-SPEC-#@";

  // `bytes` must outlive this object and every view it serves.
  explicit InMemoryModelData(absl::string_view bytes) : DataStore(bytes) {}

  // False, after an error, when the entry is missing or does not parse.
  bool GetTaskSpec(TaskSpec* spec) const;

  // The bytes of input file `file_name`, in place; the empty view, after the
  // store's error, when there is none.
  DataBlobView GetBytesForInputFile(const std::string& file_name) const {
    return GetData(file_name);
  }
};

// Sets each single-part input of `spec` as an input of `context`, then each
// parameter. False for a null context, and after an error for an input of
// several parts (inputs set before it stay; no parameter is set).
bool FillTaskContextFromSpec(TaskContext* context, const TaskSpec& spec);

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_IN_MEMORY_MODEL_DATA_H_
