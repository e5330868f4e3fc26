#include "i18n/input/transliteration/api/content_provider_interface.h"

#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "file/base/helpers.h"
#include "file/base/operation.h"
#include "file/path/path.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/transliteration/api/transliterator_config.pb.h"

namespace i18n_input {
namespace transliteration {
namespace {

// Reads `name` below `directory` and stores it under `name`.
bool CopyFileIntoProvider(absl::string_view directory, const std::string& name,
                          ContentProviderInterface* provider,
                          std::string* content) {
  absl::StatusOr<std::string> read =
      file::GetContents(file::JoinPath(directory, name), file::Defaults());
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
  if (!CopyFileIntoProvider(options.data_dir(), options.data_scheme_file(),
                            this, &content)) {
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
    // Absolute locations are joined under the directory as they are.
    if (!file::IsAbsolutePath(entry.data_path()) &&
        !file::IsRelativePathWithin(entry.data_path())) {
      LOG(ERROR) << "The data path \"" << entry.data_path()
                 << "\" leaves the model directory.";
      return false;
    }
    if (!CopyFileIntoProvider(options.data_dir(), entry.data_path(), this,
                              &content)) {
      return false;
    }
  }
  return CopyFileIntoProvider(options.data_dir(), options.setting_scheme_file(),
                              this, &content);
}

}  // namespace transliteration
}  // namespace i18n_input
