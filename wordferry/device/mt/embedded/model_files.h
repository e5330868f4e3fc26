// What the embedded encoder and decoder keep of the translator's model
// files, and the byte views they load their pipelines from.
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_MODEL_FILES_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_MODEL_FILES_H_

#include <memory>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/inference_session_encoder_util.h"
#include "wordferry/device/mt/embedded/file_handle.h"
#include "wordferry/device/mt/embedded/translation_model.pb.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

using ModelFileMap =
    absl::flat_hash_map<std::string, std::shared_ptr<const FileHandle>>;

// The entries of `files` named by the pipeline refs whose names begin with
// `name_prefix`.
ModelFileMap FilesOfPipelines(const TranslationModelSpec& spec,
                              absl::string_view name_prefix,
                              const ModelFileMap& files);

// File name -> the handle's bytes; valid while the handles are held.
absl::flat_hash_map<std::string, absl::Span<const unsigned char>> FileBytes(
    const ModelFileMap& files);

// Creates the requested sessions from the pipeline refs of `spec`: only
// from `files` when the model was made from a file map, else from the files
// in `model_dir`.
absl::Status CreateModelSessions(
    const std::shared_ptr<inference::DeviceManager>& manager,
    const TranslationModelSpec& spec, bool from_files,
    absl::string_view model_dir, const ModelFileMap& files,
    inference::PipelineSessionRequests* requests);

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_MODEL_FILES_H_
