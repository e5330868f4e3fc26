#include "wordferry/device/inference/inference_session_encoder_util.h"

#include <functional>

#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "translating/offline/stashbox/package_path.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/inference_session_encoder.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/pipeline_ref.pb.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr char kPipelineFileIdentifier[] = "WFPE";

using PipelineFile = FlatBufferFile<PipelineDef>;
using FileOpener = std::function<absl::StatusOr<PipelineFile::FilePtr>(
    const PipelineRef& ref)>;

absl::StatusOr<const PipelineRef*> GetPipelineRefForName(
    absl::Span<const PipelineRef* const> refs, absl::string_view name) {
  for (const PipelineRef* ref : refs) {
    if (ref->name() == name) return ref;
  }
  return util::NotFoundErrorBuilder()
         << "Unable to find a pipeline ref for '" << name << "'";
}

absl::Status CreateSessions(const std::shared_ptr<DeviceManager>& manager,
                            absl::Span<const PipelineRef* const> refs,
                            PipelineSessionRequests* sessions,
                            const FileOpener& open) {
  LOG(INFO) << "Creating sessions for " << sessions->size() << " pipelines...";
  for (auto& [name, slot] : *sessions) {
    LOG(INFO) << "Creating session for pipeline '" << name << "'...";
    ASSIGN_OR_RETURN(const PipelineRef* ref, GetPipelineRefForName(refs, name));
    ASSIGN_OR_RETURN(PipelineFile::FilePtr file, open(*ref));
    ASSIGN_OR_RETURN(
        std::unique_ptr<InferenceSessionEncoder> session,
        InferenceSessionEncoder::CreateDefaultSession(manager, std::move(file)));
    *slot = std::move(session);
  }
  return absl::OkStatus();
}

}  // namespace

absl::Status CreatePipelineSessionEncoders(
    const std::shared_ptr<DeviceManager>& manager, absl::string_view model_dir,
    absl::Span<const PipelineRef* const> refs,
    PipelineSessionRequests* sessions) {
  return CreateSessions(
      manager, refs, sessions,
      [model_dir](const PipelineRef& ref)
          -> absl::StatusOr<PipelineFile::FilePtr> {
        // Pipeline files come from downloaded packages: read only inside
        // the model directory, never relative to the working directory.
        if (model_dir.empty()) {
          return util::InvalidArgumentErrorBuilder()
                 << "No model directory given for pipeline file "
                 << ref.file();
        }
        ASSIGN_OR_RETURN(std::string path,
                         translating::offline::stashbox::JoinPackageFilePath(
                             model_dir, ref.file()));
        return PipelineFile::LoadFile(kPipelineFileIdentifier, path);
      });
}

absl::Status CreatePipelineSessionEncoders(
    const std::shared_ptr<DeviceManager>& manager,
    const absl::flat_hash_map<std::string, absl::Span<const unsigned char>>&
        files,
    absl::Span<const PipelineRef* const> refs,
    PipelineSessionRequests* sessions) {
  return CreateSessions(
      manager, refs, sessions,
      [&files](const PipelineRef& ref)
          -> absl::StatusOr<PipelineFile::FilePtr> {
        auto it = files.find(ref.file());
        if (it == files.end()) {
          return util::NotFoundErrorBuilder()
                 << "Unable to find a pipeline ref for '" << ref.name()
                 << "'";
        }
        return PipelineFile::WrapBuffer(kPipelineFileIdentifier, it->second);
      });
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
