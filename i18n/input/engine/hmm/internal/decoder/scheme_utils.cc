#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"

#include <string>
#include <utility>

#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "absl/strings/match.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/engine/hmm/internal/storage/data_location.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr char kTextFormatRefused[] = "Text format is not supported.";

SchemeFileFormat ResolveFileFormat(absl::string_view file_name,
                                   SchemeFileFormat format) {
  if (format != AUTOMATIC_SCHEME_FILE) return format;
  if (absl::EndsWith(file_name, ".textpb") ||
      absl::EndsWith(file_name, ".txt")) {
    return TEXTPB_SCHEME_FILE;
  }
  // The host's default scheme files carry ".jpg"; they are not images.
  if (absl::EndsWith(file_name, ".bin") || absl::EndsWith(file_name, ".jpg")) {
    return BINARY_SCHEME_FILE;
  }
  LOG(ERROR) << "Unknown scheme file format for: " << file_name;
  return AUTOMATIC_SCHEME_FILE;
}

// The whole file, or false when it cannot be mapped.
bool ReadSchemeFile(absl::string_view file_name, std::string* contents) {
  MemoryChunk chunk;
  if (!storage_utils::CreateMemoryChunkFromReadonlyFileMMap(
          std::string(file_name), &chunk)) {
    return false;
  }
  const char* const bytes =
      static_cast<const char*>(chunk.GetConstBasePointer());
  contents->assign(bytes == nullptr ? "" : bytes,
                   bytes == nullptr ? 0 : chunk.GetSize());
  return true;
}

// Turns every file location of a package's scheme into a path inside
// `base_directory`, which replaces the scheme's own base; false, logged,
// when one would leave it. Absolute paths are refused: the package cannot
// know where it is installed, so they point elsewhere.
bool PlaceBelowDirectory(absl::string_view file_name,
                         absl::string_view base_directory,
                         proto::DataScheme* scheme) {
  scheme->clear_base_directory();
  for (proto::DataInfo& entry : *scheme->mutable_data_info()) {
    if (entry.location_type() != proto::RELATIVE_PATH_LOCATION &&
        entry.location_type() !=
            proto::QUILLONDATA_HMM_ENGINE_RELATIVE_PATH_LOCATION &&
        entry.location_type() != proto::ABSOLUTE_PATH_LOCATION) {
      continue;
    }
    absl::StatusOr<std::string> path =
        DataPathWithin(base_directory, entry.data_path());
    if (!path.ok()) {
      LOG(ERROR) << path.status().message() << " " << file_name
                 << " is refused.";
      return false;
    }
    entry.set_location_type(proto::ABSOLUTE_PATH_LOCATION);
    entry.set_data_path(*std::move(path));
  }
  return true;
}

bool EnrollDataScheme(const proto::DataScheme& scheme,
                      HmmEngineFactory* factory) {
  return factory->GetDataManager()->EnrollDataScheme(
      scheme.SerializeAsString());
}

}  // namespace

SchemeFileFormat SchemeFileFormatFromString(absl::string_view name) {
  for (const auto& [format_name, format] : kStringToSchemeFileFormatMapping) {
    if (name == format_name) return format;
  }
  return AUTOMATIC_SCHEME_FILE;
}

bool GetDataScheme(absl::string_view file_name, absl::string_view contents,
                   SchemeFileFormat format, proto::DataScheme* scheme) {
  switch (ResolveFileFormat(file_name, format)) {
    case BINARY_SCHEME_FILE:
      // Scheme files come with downloaded packages: a bad one is refused,
      // it does not stop the process.
      if (!scheme->ParseFromString(std::string(contents))) {
        LOG(ERROR) << "Failed to parse binary data scheme file: " << file_name;
        return false;
      }
      return true;
    case TEXTPB_SCHEME_FILE:
      LOG(ERROR) << kTextFormatRefused;
      return false;
    default:
      return false;
  }
}

bool EnrollDataSchemeFromFile(absl::string_view file_name,
                              SchemeFileFormat format,
                              absl::string_view base_directory,
                              HmmEngineFactory* factory) {
  std::string contents;
  if (!ReadSchemeFile(file_name, &contents)) {
    // An empty scheme enrols nothing and is accepted.
    LOG(WARNING) << "Unable to load " << file_name;
  }
  proto::DataScheme scheme;
  if (!GetDataScheme(file_name, contents, format, &scheme)) return false;
  if (!base_directory.empty() &&
      !PlaceBelowDirectory(file_name, base_directory, &scheme)) {
    return false;
  }
  return EnrollDataScheme(scheme, factory);
}

bool EnrollDataSchemeFromBuffer(absl::string_view file_name,
                                absl::string_view contents,
                                SchemeFileFormat format,
                                HmmEngineFactory* factory) {
  proto::DataScheme scheme;
  if (!GetDataScheme(file_name, contents, format, &scheme)) return false;
  return EnrollDataScheme(scheme, factory);
}

bool EnrollSettingSchemeFromFile(absl::string_view file_name,
                                 SchemeFileFormat format,
                                 absl::string_view engine_id,
                                 absl::string_view user_id,
                                 HmmEngineFactory* factory) {
  std::string contents;
  if (!ReadSchemeFile(file_name, &contents)) {
    LOG(ERROR) << "Unable to load " << file_name;
    return false;
  }
  return EnrollSettingSchemeFromBuffer(file_name, contents, format, engine_id,
                                       user_id, factory);
}

bool EnrollSettingSchemeFromBuffer(absl::string_view file_name,
                                   absl::string_view contents,
                                   SchemeFileFormat format,
                                   absl::string_view engine_id,
                                   absl::string_view user_id,
                                   HmmEngineFactory* factory) {
  proto::SettingScheme scheme;
  switch (ResolveFileFormat(file_name, format)) {
    case BINARY_SCHEME_FILE:
      if (!scheme.ParseFromString(std::string(contents))) {
        LOG(ERROR) << "Failed to parse binary setting scheme file: "
                   << file_name;
        return false;
      }
      break;
    case TEXTPB_SCHEME_FILE:
      LOG(ERROR) << kTextFormatRefused;
      return false;
    default:
      return false;
  }
  std::string id(engine_id);
  if (id.empty()) id = scheme.engine_id();
  if (id.empty()) {
    LOG(ERROR) << "Engine id not specified.";
    return false;
  }
  return factory->GetSettingManager()->EnrollSettingScheme(
      id, std::string(user_id), scheme.SerializeAsString());
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
