#include "i18n/input/transliteration/api/content_provider_interface.h"

#include <string>
#include <utility>

#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "file/base/helpers.h"
#include "file/base/operation.h"
#include "file/path/path.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/hmm/internal/storage/data_location.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/transliteration/api/transliterator_config.pb.h"

namespace i18n_input {
namespace transliteration {
namespace {

// Reads the file at `path` and stores it under `name`.
bool CopyFileIntoProvider(const std::string& path, const std::string& name,
                          ContentProviderInterface* provider,
                          std::string* content) {
  absl::StatusOr<std::string> read = file::GetContents(path, file::Defaults());
  if (!read.ok()) return false;
  *content = *std::move(read);
  provider->SetContent(name, *content);
  return true;
}

}  // namespace

void ContentProviderInterface::SetContent(const std::string& /*name*/,
                                          const std::string& /*content*/) {
  LOG(FATAL) << "SetContent is not implemented yet";
}

bool ContentProviderInterface::SetHmmDecoderData(
    const proto::HmmDecoderOptions& options) {
  std::string content;
  // The scheme files are named by the caller.
  if (!CopyFileIntoProvider(
          file::JoinPath(options.data_dir(), options.data_scheme_file()),
          options.data_scheme_file(), this, &content)) {
    return false;
  }
  engine::hmm::proto::DataScheme scheme;
  if (!engine::hmm::GetDataScheme(options.data_scheme_file(), content,
                                  engine::hmm::SchemeFileFormatFromString(
                                      options.data_scheme_file_format()),
                                  &scheme)) {
    return false;
  }
  for (const engine::hmm::proto::DataInfo& entry : scheme.data_info()) {
    // The files are kept by name, so an absolute one is read below the
    // directory too.
    absl::StatusOr<std::string> path = engine::hmm::DataPathWithin(
        options.data_dir(), entry.data_path(),
        engine::hmm::AbsoluteDataPaths::kBelowTheDirectory);
    if (!path.ok()) {
      LOG(ERROR) << path.status().message();
      return false;
    }
    if (!CopyFileIntoProvider(*path, entry.data_path(), this, &content)) {
      return false;
    }
  }
  return CopyFileIntoProvider(
      file::JoinPath(options.data_dir(), options.setting_scheme_file()),
      options.setting_scheme_file(), this, &content);
}

}  // namespace transliteration
}  // namespace i18n_input
