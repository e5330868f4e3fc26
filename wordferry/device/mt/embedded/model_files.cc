#include "wordferry/device/mt/embedded/model_files.h"

#include <vector>

#include "absl/strings/match.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

ModelFileMap FilesOfPipelines(const TranslationModelSpec& spec,
                              absl::string_view name_prefix,
                              const ModelFileMap& files) {
  ModelFileMap kept;
  for (const inference::PipelineRef& ref : spec.pipeline_refs()) {
    if (!absl::StartsWith(ref.name(), name_prefix)) continue;
    auto it = files.find(ref.file());
    if (it != files.end()) kept.insert(*it);
  }
  return kept;
}

absl::flat_hash_map<std::string, absl::Span<const unsigned char>> FileBytes(
    const ModelFileMap& files) {
  absl::flat_hash_map<std::string, absl::Span<const unsigned char>> bytes;
  for (const auto& [name, handle] : files) {
    bytes[name] = absl::MakeConstSpan(
        static_cast<const unsigned char*>(handle->data()), handle->length());
  }
  return bytes;
}

absl::Status CreateModelSessions(
    const std::shared_ptr<inference::DeviceManager>& manager,
    const TranslationModelSpec& spec, bool from_files,
    absl::string_view model_dir, const ModelFileMap& files,
    inference::PipelineSessionRequests* requests) {
  std::vector<const inference::PipelineRef*> refs;
  for (const inference::PipelineRef& ref : spec.pipeline_refs()) {
    refs.push_back(&ref);
  }
  if (from_files) {
    return inference::CreatePipelineSessionEncoders(manager, FileBytes(files),
                                                    refs, requests);
  }
  return inference::CreatePipelineSessionEncoders(manager, model_dir, refs,
                                                  requests);
}

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
