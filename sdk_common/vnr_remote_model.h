// Values that name a model living on a server, where to fetch one version of
// it, and the network conditions a download may run under.
#ifndef SDK_COMMON_VNR_REMOTE_MODEL_H_
#define SDK_COMMON_VNR_REMOTE_MODEL_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "platform/components/component_container.h"

namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {
class ModelOptions;
class ModelOptions_ModelDownloadConditions;
}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs

class VNRRemoteModel {
 public:
  // `protocol` names the component that manages this kind of model.
  VNRRemoteModel(std::string name, const platform::ComponentProtocol* protocol);
  virtual ~VNRRemoteModel();

  const std::string& name() const { return name_; }
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  const platform::ComponentProtocol* protocol() const { return protocol_; }
  // Model info named after the model, source Cloud; the downloader may mark
  // it as a manifest model later. The message returned is a snapshot that
  // never changes: a change replaces it, so readers on other threads never
  // see one half made.
  std::shared_ptr<const logs::proto::emberly::ml_sdk::ModelOptions>
  loggingProtoOptions() const;
  void setIsManifestModel(bool isManifestModel);

  virtual std::string description() const;
  // False for a missing model or one that is not of this object's class (or
  // a subclass); else names and identifiers equal or both empty and the same
  // protocol.
  bool isEqual(const VNRRemoteModel* other) const;
  size_t hash() const;

 protected:
  // Whether `other` is of this object's class or a subclass of it.
  virtual bool IsOfReceiverClass(const VNRRemoteModel& other) const;

 private:
  std::string name_;
  std::string identifier_;
  const platform::ComponentProtocol* protocol_;
  mutable absl::Mutex logging_mutex_;
  std::shared_ptr<const logs::proto::emberly::ml_sdk::ModelOptions> logging_proto_options_
      ABSL_GUARDED_BY(logging_mutex_);
};

class VNRRemoteModelInfo {
 public:
  // Values of `inferenceInfo`: the key "labels" holds an array of labels.
  using InferenceInfo = std::map<std::string, std::vector<std::string>>;
  using Headers = std::map<std::string, std::string>;

  VNRRemoteModelInfo(std::string name, std::string downloadURL,
                     std::string sha256Hash);

  const std::string& name() const { return name_; }
  const std::string& downloadURL() const { return download_url_; }
  const std::string& sha256Hash() const { return sha256_hash_; }
  const absl::optional<int64_t>& size() const { return size_; }
  void setSize(absl::optional<int64_t> size) { size_ = size; }
  const absl::optional<InferenceInfo>& inferenceInfo() const { return inference_info_; }
  void setInferenceInfo(absl::optional<InferenceInfo> info) {
    inference_info_ = std::move(info);
  }
  const absl::optional<Headers>& requestHeaders() const { return request_headers_; }
  void setRequestHeaders(absl::optional<Headers> headers) {
    request_headers_ = std::move(headers);
  }
  const absl::optional<std::string>& fallbackDownloadURL() const {
    return fallback_download_url_;
  }
  void setFallbackDownloadURL(absl::optional<std::string> url) {
    fallback_download_url_ = std::move(url);
  }

  std::string description() const;
  // Names, URLs and digests must be present (non-empty) and equal; the
  // optional fields equal or both missing.
  bool isEqual(const VNRRemoteModelInfo* other) const;
  size_t hash() const;

 private:
  std::string name_;
  std::string download_url_;
  std::string sha256_hash_;
  absl::optional<int64_t> size_;
  absl::optional<InferenceInfo> inference_info_;
  absl::optional<Headers> request_headers_;
  absl::optional<std::string> fallback_download_url_;
};

class VNRRemoteModelSource {
 public:
  explicit VNRRemoteModelSource(std::string modelName)
      : model_name_(std::move(modelName)) {}
  const std::string& modelName() const { return model_name_; }
  std::string description() const { return "modelName: " + model_name_; }

 private:
  std::string model_name_;
};

class VNRModelDownloadConditions {
 public:
  using LoggingConditions = logs::proto::emberly::ml_sdk::ModelOptions_ModelDownloadConditions;

  // Cellular access allowed, background downloading not allowed.
  VNRModelDownloadConditions();
  VNRModelDownloadConditions(bool allowsCellularAccess,
                             bool allowsBackgroundDownloading);
  virtual ~VNRModelDownloadConditions();

  bool allowsCellularAccess() const { return allows_cellular_access_; }
  // The setters leave the telemetry message as it was made.
  void setAllowsCellularAccess(bool value) { allows_cellular_access_ = value; }
  bool allowsBackgroundDownloading() const { return allows_background_downloading_; }
  void setAllowsBackgroundDownloading(bool value) {
    allows_background_downloading_ = value;
  }
  const std::shared_ptr<LoggingConditions>& loggingProtoConditions() const {
    return logging_proto_conditions_;
  }
  void setLoggingProtoConditions(std::shared_ptr<LoggingConditions> conditions) {
    logging_proto_conditions_ = std::move(conditions);
  }

  std::string description() const;
  bool isEqual(const VNRModelDownloadConditions* other) const;
  size_t hash() const;
  // Both flags copied; the telemetry message is shared, not duplicated.
  std::shared_ptr<VNRModelDownloadConditions> copy() const;

 private:
  bool allows_cellular_access_;
  bool allows_background_downloading_;
  std::shared_ptr<LoggingConditions> logging_proto_conditions_;
};

#endif  // SDK_COMMON_VNR_REMOTE_MODEL_H_
