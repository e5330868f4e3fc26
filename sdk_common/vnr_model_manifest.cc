#include "sdk_common/vnr_model_manifest.h"

#include <functional>
#include <utility>

#include "absl/strings/str_format.h"
#include "file/path/path.h"
#include "nlohmann/json.hpp"
#include "platform/file_manager/file_manager.h"
#include "sdk_common/remote_config/vnr_remote_config_files.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_file_manager.h"
#include "sdk_common/vnr_log.h"

namespace ml_sdk = logs::proto::emberly::ml_sdk;

namespace {

constexpr char kModelTypeKey[] = "modelType";
constexpr char kModelFileKey[] = "modelFile";
constexpr char kLabelsFileKey[] = "labelsFile";
constexpr size_t kHashMask = 0x0F0F0F0F;

std::string DescriptionOf(const platform::ErrorPtr& error) {
  return error != nullptr ? error->DebugString() : "(null)";
}

// Logs the failure and stores an invalid-argument error with its text.
void Fail(long number, const std::string& message, platform::ErrorPtr* error) {
  VNRLog(VNRLogLevelError, number, message);
  vnr_saveInvalidArgumentMLErrorWithDescription(message, error);
}

// The value under `key` when it is a non-empty string.
absl::optional<std::string> NonEmptyString(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return absl::nullopt;
  std::string value = it->get<std::string>();
  if (value.empty()) return absl::nullopt;
  return value;
}

}  // namespace

std::shared_ptr<VNRModelManifest> VNRModelManifest::initWithModelType(
    int64_t modelType, const std::string& modelDirectoryPath, const std::string& manifestFilename,
    platform::ErrorPtr* error) {
  const std::string path = file::JoinPath(modelDirectoryPath, manifestFilename);
  platform::ErrorPtr readError;
  absl::optional<std::string> text = VNRReadFile(path, &readError);
  if (!text.has_value() || text->empty()) {
    Fail(17000,
         absl::StrFormat("Error in reading model manifest file (%s): %s", path,
                         DescriptionOf(readError)),
         error);
    return nullptr;
  }
  return manifestFromText(modelType, modelDirectoryPath, *text, path, error);
}

std::shared_ptr<VNRModelManifest> VNRModelManifest::manifestFromText(
    int64_t modelType, const std::string& modelDirectoryPath, absl::string_view manifestText,
    const std::string& manifestPath, platform::ErrorPtr* error) {
  std::shared_ptr<VNRModelManifest> manifest(new VNRModelManifest());
  manifest->model_directory_path_ = modelDirectoryPath;

  nlohmann::json object;
  std::string parseError = "(null)";
  try {
    object = nlohmann::json::parse(manifestText.begin(), manifestText.end());
  } catch (const nlohmann::json::exception& e) {
    parseError = e.what();
    object = nlohmann::json();
  }
  if (!object.is_object() || object.empty()) {
    Fail(17001,
         absl::StrFormat("Error in parsing model manifest file (%s): %s", manifestPath, parseError),
         error);
    return nullptr;
  }

  const absl::optional<std::string> typeName = NonEmptyString(object, kModelTypeKey);
  if (!typeName.has_value()) {
    Fail(17002, absl::StrFormat("Missing 'modelType' in model manifest file (%s)", manifestPath),
         error);
    return nullptr;
  }
  const std::string expected = stringNameForModelType(modelType);
  if (*typeName != expected) {
    Fail(17003,
         absl::StrFormat("Invalid 'modelType' in model manifest file (%s): %s (expected '%s')",
                         manifestPath, *typeName, expected),
         error);
    return nullptr;
  }
  manifest->model_type_ = VNRModelTypeImageLabeling;

  absl::optional<std::string> modelFile = NonEmptyString(object, kModelFileKey);
  if (!modelFile.has_value()) {
    Fail(17004, absl::StrFormat("Missing 'modelFile' in model manifest file (%s)", manifestPath),
         error);
    return nullptr;
  }
  manifest->model_filename_ = std::move(*modelFile);

  absl::optional<std::string> labelsFile = NonEmptyString(object, kLabelsFileKey);
  if (!labelsFile.has_value()) {
    Fail(17005, absl::StrFormat("Missing 'labelsFile' in model manifest file (%s)", manifestPath),
         error);
    return nullptr;
  }
  manifest->labels_filename_ = std::move(*labelsFile);
  return manifest;
}

std::shared_ptr<VNRModelManifest> VNRModelManifest::initWithModelType(
    int64_t modelType, const std::string& modelDirectoryPath, const std::string& modelFilename,
    const std::string& labelsFilename, platform::ErrorPtr* error) {
  std::shared_ptr<VNRModelManifest> manifest(new VNRModelManifest());
  manifest->model_type_ = modelType;
  bool isDirectory = false;
  if (!platform::FileManager::FileExists(modelDirectoryPath, &isDirectory) || !isDirectory) {
    Fail(17010, absl::StrFormat("Model directory does not exist: %s", modelDirectoryPath), error);
    return nullptr;
  }
  manifest->model_directory_path_ = modelDirectoryPath;
  manifest->model_filename_ = modelFilename;
  if (!platform::FileManager::FileExists(manifest->modelPath())) {
    Fail(17011, absl::StrFormat("Model file does not exist: %s", manifest->modelPath()), error);
    return nullptr;
  }
  manifest->labels_filename_ = labelsFilename;
  if (!platform::FileManager::FileExists(manifest->labelsPath())) {
    Fail(17006, absl::StrFormat("Labels file does not exist: %s", manifest->labelsPath()), error);
    return nullptr;
  }
  return manifest;
}

std::string VNRModelManifest::stringNameForModelType(int64_t) { return "IMAGE_LABELING"; }

absl::optional<std::string> VNRModelManifest::dataWithJSONObject(
    const std::map<std::string, std::string>& object, platform::ErrorPtr* error) {
  try {
    return nlohmann::json(object).dump(2);
  } catch (const nlohmann::json::exception& e) {
    vnr_saveUnknownMLErrorWithDescription(e.what(), error);
    return absl::nullopt;
  }
}

bool VNRModelManifest::removeItemIfExistsAtURL(const std::string& url,
                                               platform::ErrorPtr* error) {
  return VNRFileManager::removeItemIfExistsAtURL(url, error);
}

bool VNRModelManifest::atomicallyWriteData(const std::string& data, const std::string& filePath) {
  return VNRWriteFileAtomically(filePath, data, nullptr);
}

bool VNRModelManifest::saveManifestToFileWithName(const std::string& fileName,
                                                  platform::ErrorPtr* error) {
  const std::string path = file::JoinPath(model_directory_path_, fileName);
  platform::ErrorPtr encodeError;
  absl::optional<std::string> data = dataWithJSONObject(
      {{kModelTypeKey, stringNameForModelType(model_type_)},
       {kModelFileKey, model_filename_},
       {kLabelsFileKey, labels_filename_}},
      &encodeError);
  if (!data.has_value()) {
    Fail(17008,
         absl::StrFormat(
             "Failed to convert model manifest JSON from `NSDictionary` to `NSData` due to "
             "error: %s",
             DescriptionOf(encodeError)),
         error);
    return false;
  }
  platform::ErrorPtr removeError;
  if (!removeItemIfExistsAtURL(path, &removeError)) {
    Fail(17007,
         absl::StrFormat("Failed to remove existing model manifest at (%s) due to error: %s",
                         path, DescriptionOf(removeError)),
         error);
    return false;
  }
  if (!atomicallyWriteData(*data, path)) {
    const std::string message = absl::StrFormat("Failed to save to model manifest at (%s)", path);
    VNRLog(VNRLogLevelError, 17009, message);
    vnr_saveUnknownMLErrorWithDescription(message, error);
    return false;
  }
  VNRLog(VNRLogLevelDebug, 17012, absl::StrFormat("Model manifest was saved at (%s)", path));
  return true;
}

std::string VNRModelManifest::modelPath() const {
  return file::JoinPath(model_directory_path_, model_filename_);
}

std::string VNRModelManifest::labelsPath() const {
  return file::JoinPath(model_directory_path_, labels_filename_);
}

std::shared_ptr<VNRLocalModel> VNRLocalModel::initWithPath(const std::string& path) {
  return initWithPath(path, "");
}

std::shared_ptr<VNRLocalModel> VNRLocalModel::initWithManifestPath(
    const std::string& manifestPath) {
  platform::ErrorPtr error;
  auto manifest = VNRModelManifest::initWithModelType(
      VNRModelTypeImageLabeling, std::string(file::Dirname(manifestPath)),
      std::string(file::Basename(manifestPath)), &error);
  if (manifest == nullptr) return nullptr;
  return initWithPath(manifest->modelPath(), manifestPath);
}

std::shared_ptr<VNRLocalModel> VNRLocalModel::initWithPath(const std::string& path,
                                                           const std::string& manifestPath) {
  return std::make_shared<VNRLocalModel>(path, manifestPath);
}

VNRLocalModel::VNRLocalModel(std::string path, std::string manifestPath)
    : path_(std::move(path)),
      manifest_path_(std::move(manifestPath)),
      logging_proto_options_(std::make_shared<LoggingOptions>()) {
  ml_sdk::ModelInfo* info = logging_proto_options_->mutable_model_info();
  info->set_uri(!path_.empty() ? path_ : manifest_path_);
  info->set_source(ml_sdk::ModelInfo::LOCAL);
  info->set_is_manifest_model(!manifest_path_.empty());
}

VNRLocalModel::~VNRLocalModel() = default;

std::string VNRLocalModel::description() const {
  return !manifest_path_.empty() ? "manifestPath: " + manifest_path_ : "path: " + path_;
}

bool VNRLocalModel::IsOfReceiverClass(const VNRLocalModel&) const { return true; }

bool VNRLocalModel::isEqual(const VNRLocalModel* other) const {
  if (other == this) return true;
  if (other == nullptr || !IsOfReceiverClass(*other)) return false;
  return VNRAreStringsEqualOrBothEmpty(path_, other->path_) &&
         VNRAreStringsEqualOrBothEmpty(manifest_path_, other->manifest_path_);
}

size_t VNRLocalModel::hash() const {
  return std::hash<std::string>()(path_) ^ std::hash<std::string>()(manifest_path_) ^ kHashMask;
}
