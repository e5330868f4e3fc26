// Custom models on disk: the manifest that names a model directory's model
// and labels files, and the local model by which an application names a
// model it bundles.
#ifndef SDK_COMMON_VNR_MODEL_MANIFEST_H_
#define SDK_COMMON_VNR_MODEL_MANIFEST_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {
class ModelOptions;
}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs

// The only model type: image labelling, named "IMAGE_LABELING".
inline constexpr int64_t VNRModelTypeImageLabeling = 0;

class VNRModelManifest {
 public:
  // Reads and checks the manifest file `manifestFilename` in
  // `modelDirectoryPath`; the model and labels files need not exist. None,
  // with an invalid-argument error in *error, when a check fails.
  static std::shared_ptr<VNRModelManifest> initWithModelType(
      int64_t modelType, const std::string& modelDirectoryPath,
      const std::string& manifestFilename, platform::ErrorPtr* error);
  // Describes files that must already exist.
  static std::shared_ptr<VNRModelManifest> initWithModelType(
      int64_t modelType, const std::string& modelDirectoryPath, const std::string& modelFilename,
      const std::string& labelsFilename, platform::ErrorPtr* error);
  // The checks of reading on a manifest's text; `manifestPath` only names
  // the file in messages.
  static std::shared_ptr<VNRModelManifest> manifestFromText(
      int64_t modelType, const std::string& modelDirectoryPath, absl::string_view manifestText,
      const std::string& manifestPath, platform::ErrorPtr* error);

  // "IMAGE_LABELING" for every type.
  static std::string stringNameForModelType(int64_t modelType);
  // Pretty-printed JSON; none with an error when a value is not UTF-8.
  static absl::optional<std::string> dataWithJSONObject(
      const std::map<std::string, std::string>& object, platform::ErrorPtr* error);
  static bool removeItemIfExistsAtURL(const std::string& url, platform::ErrorPtr* error);
  static bool atomicallyWriteData(const std::string& data, const std::string& filePath);

  // Writes the manifest as `fileName` in the model directory, replacing
  // what is there.
  bool saveManifestToFileWithName(const std::string& fileName, platform::ErrorPtr* error);

  int64_t modelType() const { return model_type_; }
  // The directory joined with each file name.
  std::string modelPath() const;
  std::string labelsPath() const;
  const std::string& modelDirectoryPath() const { return model_directory_path_; }
  void setModelDirectoryPath(std::string path) { model_directory_path_ = std::move(path); }
  const std::string& modelFilename() const { return model_filename_; }
  void setModelFilename(std::string name) { model_filename_ = std::move(name); }
  const std::string& labelsFilename() const { return labels_filename_; }
  void setLabelsFilename(std::string name) { labels_filename_ = std::move(name); }

 private:
  VNRModelManifest() = default;

  int64_t model_type_ = VNRModelTypeImageLabeling;
  std::string model_directory_path_;
  std::string model_filename_;
  std::string labels_filename_;
};

class VNRLocalModel {
 public:
  using LoggingOptions = logs::proto::emberly::ml_sdk::ModelOptions;

  static std::shared_ptr<VNRLocalModel> initWithPath(const std::string& path);
  // None when the manifest cannot be read (the error is dropped).
  static std::shared_ptr<VNRLocalModel> initWithManifestPath(const std::string& manifestPath);
  static std::shared_ptr<VNRLocalModel> initWithPath(const std::string& path,
                                                     const std::string& manifestPath);

  VNRLocalModel(std::string path, std::string manifestPath);
  virtual ~VNRLocalModel();

  // May be empty when only a manifest is known.
  const std::string& path() const { return path_; }
  const std::string& manifestPath() const { return manifest_path_; }
  void setManifestPath(std::string path) { manifest_path_ = std::move(path); }
  // Source Local, the path (else the manifest path) as URI, and whether a
  // manifest path was given; made once at creation.
  const std::shared_ptr<LoggingOptions>& loggingProtoOptions() const {
    return logging_proto_options_;
  }

  // "manifestPath: <path>" when there is a manifest path, else "path: <path>".
  std::string description() const;
  // Paths equal or both empty, and manifest paths equal or both empty.
  bool isEqual(const VNRLocalModel* other) const;
  size_t hash() const;

 protected:
  virtual bool IsOfReceiverClass(const VNRLocalModel& other) const;

 private:
  std::string path_;
  std::string manifest_path_;
  std::shared_ptr<LoggingOptions> logging_proto_options_;
};

#endif  // SDK_COMMON_VNR_MODEL_MANIFEST_H_
