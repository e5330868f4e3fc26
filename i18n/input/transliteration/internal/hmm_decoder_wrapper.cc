#include "i18n/input/transliteration/internal/hmm_decoder_wrapper.h"

#include <string>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "file/path/path.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/pointer_wrapper_mmap.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/transliteration/internal/hmm_decoder_transliterator.h"

namespace i18n_input {
namespace transliteration {
namespace {

using ::i18n_input::engine::hmm::SchemeFileFormatFromString;

std::string EngineId(absl::string_view source, absl::string_view target) {
  return absl::StrCat(source, "-", target);
}

void LogEnrolmentFailure(const proto::TransliteratorConfig& config) {
  LOG(ERROR) << "Failed to enroll the hmm decoder for the language pair: ("
             << config.source_language() << "," << config.target_language()
             << ").";
}

}  // namespace

HmmDecoderWrapper::HmmDecoderWrapper(
    const ContentProviderInterface* content_provider)
    : content_provider_(content_provider) {}

bool HmmDecoderWrapper::AppendModel(const proto::TransliteratorConfig& config) {
  const std::string engine_id =
      EngineId(config.source_language(), config.target_language());
  if (!config.has_hmm_decoder_options()) {
    LOG(ERROR) << "Fail to load the hmm decoder model for the language pair: ("
               << config.source_language() << "," << config.target_language()
               << "), because it doesn't have hmm_decoder_options.";
    return false;
  }
  const proto::HmmDecoderOptions& options = config.hmm_decoder_options();
  const bool enrolled = content_provider_ != nullptr
                            ? AppendModelFromContentProvider(options, engine_id)
                            : AppendModelFromDirectory(options, engine_id);
  if (!enrolled) {
    LogEnrolmentFailure(config);
    return false;
  }
  if (content_provider_ == nullptr) {
    LOG(INFO) << "Successfully enrolled hmm decoder transliterator for the "
                 "language pair: ("
              << config.source_language() << "," << config.target_language()
              << ").";
  }
  return true;
}

bool HmmDecoderWrapper::AppendModelFromContentProvider(
    const proto::HmmDecoderOptions& options, const std::string& engine_id) {
  if (!EnrollDataSchemeByContentProvider(options)) return false;
  return engine::hmm::EnrollSettingSchemeFromBuffer(
      options.setting_scheme_file(),
      content_provider_->GetContent(options.setting_scheme_file()),
      SchemeFileFormatFromString(options.setting_scheme_file_format()),
      engine_id, kHmmDecoderUserId, &factory_);
}

bool HmmDecoderWrapper::AppendModelFromDirectory(
    const proto::HmmDecoderOptions& options, const std::string& engine_id) {
  // A file name that is an absolute path stands on its own.
  if (!options.data_scheme_file().empty() &&
      !engine::hmm::EnrollDataSchemeFromFile(
          file::JoinPathRespectAbsolute(options.data_dir(),
                                        options.data_scheme_file()),
          SchemeFileFormatFromString(options.data_scheme_file_format()),
          options.data_dir(), &factory_)) {
    return false;
  }
  return engine::hmm::EnrollSettingSchemeFromFile(
      file::JoinPathRespectAbsolute(options.data_dir(),
                                    options.setting_scheme_file()),
      SchemeFileFormatFromString(options.setting_scheme_file_format()),
      engine_id, kHmmDecoderUserId, &factory_);
}

bool HmmDecoderWrapper::EnrollDataSchemeByContentProvider(
    const proto::HmmDecoderOptions& options) {
  if (options.data_scheme_file().empty()) return true;
  engine::hmm::proto::DataScheme scheme;
  if (!engine::hmm::GetDataScheme(
          options.data_scheme_file(),
          content_provider_->GetContent(options.data_scheme_file()),
          SchemeFileFormatFromString(options.data_scheme_file_format()),
          &scheme)) {
    return false;
  }
  if (scheme.has_format_version() &&
      scheme.format_version() != kHmmEngineDataSchemeVersion) {
    LOG(ERROR) << "The format version of the model(" << scheme.format_version()
               << ") is incompatible with the hmm engine("
               << kHmmEngineDataSchemeVersion << ").";
    return false;
  }
  bool all_enrolled = true;
  for (const engine::hmm::proto::DataInfo& entry : scheme.data_info()) {
    const absl::string_view bytes =
        content_provider_->GetContent(entry.data_path());
    if (bytes.empty()) {
      LOG(ERROR) << "Unable to load build-in data at: " << entry.data_path()
                 << "'.";
      all_enrolled = false;
      continue;
    }
    // The provider's bytes, not a copy: they outlive this factory.
    engine::hmm::DataInfo info(
        entry.data_type(), engine::MemoryChunk(new engine::PointerWrapperMMap(
                               bytes.data(), bytes.size())));
    info.type_name = entry.type_name();
    if (entry.has_load_option()) {
      info.load_option = entry.load_option().SerializeAsString();
    }
    if (entry.has_creator_type_name()) {
      info.creator_type_name = entry.creator_type_name();
    }
    if (!factory_.GetDataManager()->EnrollData(entry.data_id(), info)) {
      all_enrolled = false;
    }
  }
  return all_enrolled;
}

std::unique_ptr<TransliteratorInterface>
HmmDecoderWrapper::CreateTransliterator(absl::string_view source_language,
                                        absl::string_view target_language) {
  return std::make_unique<HmmDecoderTransliterator>(factory_.CreateEngine(
      EngineId(source_language, target_language), kHmmDecoderUserId));
}

REGISTER_DECODER_WRAPPER(HmmDecoderWrapper, kHmmDecoderWrapperName);

}  // namespace transliteration
}  // namespace i18n_input
