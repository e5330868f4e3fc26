#include "sdk_common/vnr_remote_model.h"

#include <functional>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_common.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
constexpr size_t kHashMask = 0x0F0F0F0F;
constexpr char kNull[] = "(null)";

std::string Describe(const absl::optional<int64_t>& value) {
  return value.has_value() ? absl::StrCat(*value) : kNull;
}
std::string Describe(const absl::optional<std::string>& value) {
  return value.has_value() ? *value : kNull;
}
std::string Describe(const absl::optional<VNRRemoteModelInfo::InferenceInfo>& value) {
  if (!value.has_value()) return kNull;
  std::vector<std::string> entries;
  for (const auto& [key, items] : *value) {
    entries.push_back(absl::StrCat(key, " = (", absl::StrJoin(items, ", "), ")"));
  }
  return absl::StrCat("{", absl::StrJoin(entries, "; "), "}");
}
std::string Describe(const absl::optional<VNRRemoteModelInfo::Headers>& value) {
  if (!value.has_value()) return kNull;
  std::vector<std::string> entries;
  for (const auto& [key, item] : *value) entries.push_back(absl::StrCat(key, " = ", item));
  return absl::StrCat("{", absl::StrJoin(entries, "; "), "}");
}

template <typename T>
size_t HashOf(const absl::optional<T>& value) {
  return value.has_value() ? std::hash<std::string>()(Describe(value)) : 0;
}

}  // namespace

VNRRemoteModel::VNRRemoteModel(std::string name,
                               const platform::ComponentProtocol* protocol)
    : name_(std::move(name)),
      identifier_(name_),
      protocol_(protocol) {
  auto options = std::make_shared<ml_sdk::ModelOptions>();
  ml_sdk::ModelInfo* info = options->mutable_model_info();
  info->set_name(name_);
  info->set_source(ml_sdk::ModelInfo::CLOUD);
  logging_proto_options_ = std::move(options);
}

std::shared_ptr<const ml_sdk::ModelOptions> VNRRemoteModel::loggingProtoOptions() const {
  absl::MutexLock lock(&logging_mutex_);
  return logging_proto_options_;
}

void VNRRemoteModel::setIsManifestModel(bool isManifestModel) {
  absl::MutexLock lock(&logging_mutex_);
  if (logging_proto_options_->model_info().is_manifest_model() == isManifestModel &&
      logging_proto_options_->model_info().has_is_manifest_model()) {
    return;
  }
  auto changed = std::make_shared<ml_sdk::ModelOptions>(*logging_proto_options_);
  changed->mutable_model_info()->set_is_manifest_model(isManifestModel);
  logging_proto_options_ = std::move(changed);
}

VNRRemoteModel::~VNRRemoteModel() = default;

std::string VNRRemoteModel::description() const { return "name: " + name_; }

bool VNRRemoteModel::IsOfReceiverClass(const VNRRemoteModel&) const { return true; }

bool VNRRemoteModel::isEqual(const VNRRemoteModel* other) const {
  if (other == this) return true;
  if (other == nullptr || !IsOfReceiverClass(*other)) return false;
  return VNRAreStringsEqualOrBothEmpty(name_, other->name_) &&
         VNRAreStringsEqualOrBothEmpty(identifier_, other->identifier_) &&
         protocol_ == other->protocol_;
}

size_t VNRRemoteModel::hash() const {
  return std::hash<std::string>()(identifier_) ^ kHashMask;
}

VNRRemoteModelInfo::VNRRemoteModelInfo(std::string name, std::string downloadURL,
                                       std::string sha256Hash)
    : name_(std::move(name)),
      download_url_(std::move(downloadURL)),
      sha256_hash_(std::move(sha256Hash)) {}

std::string VNRRemoteModelInfo::description() const {
  return absl::StrFormat(
      "name: %s, downloadURL: %s, sha256Hash: %s, size: %s, inferenceInfo: %s, "
      "requestHeaders: %s, fallbackDownloadURL: %s",
      name_, download_url_, sha256_hash_, Describe(size_), Describe(inference_info_),
      Describe(request_headers_), Describe(fallback_download_url_));
}

bool VNRRemoteModelInfo::isEqual(const VNRRemoteModelInfo* other) const {
  if (other == this) return true;
  if (other == nullptr) return false;
  auto present_and_equal = [](const std::string& a, const std::string& b) {
    return !a.empty() && a == b;
  };
  return present_and_equal(name_, other->name_) &&
         present_and_equal(download_url_, other->download_url_) &&
         present_and_equal(sha256_hash_, other->sha256_hash_) &&
         VNRAreEqualOrBothNil(size_, other->size_) &&
         VNRAreEqualOrBothNil(inference_info_, other->inference_info_) &&
         VNRAreEqualOrBothNil(request_headers_, other->request_headers_) &&
         VNRAreEqualOrBothNil(fallback_download_url_, other->fallback_download_url_);
}

size_t VNRRemoteModelInfo::hash() const {
  std::hash<std::string> h;
  return h(name_) ^ h(download_url_) ^ h(sha256_hash_) ^ HashOf(size_) ^
         HashOf(inference_info_) ^ HashOf(request_headers_) ^
         HashOf(fallback_download_url_) ^ kHashMask;
}

VNRModelDownloadConditions::VNRModelDownloadConditions()
    : VNRModelDownloadConditions(true, false) {}

VNRModelDownloadConditions::VNRModelDownloadConditions(bool allowsCellularAccess,
                                                       bool allowsBackgroundDownloading)
    : allows_cellular_access_(allowsCellularAccess),
      allows_background_downloading_(allowsBackgroundDownloading),
      logging_proto_conditions_(std::make_shared<LoggingConditions>()) {
  logging_proto_conditions_->set_is_wifi_required(!allowsCellularAccess);
  logging_proto_conditions_->set_can_download_in_background(allowsBackgroundDownloading);
}

VNRModelDownloadConditions::~VNRModelDownloadConditions() = default;

std::string VNRModelDownloadConditions::description() const {
  return absl::StrFormat("allowsCellularAccess: %d, allowsBackgroundDownloading: %d",
                         allows_cellular_access_ ? 1 : 0,
                         allows_background_downloading_ ? 1 : 0);
}

bool VNRModelDownloadConditions::isEqual(const VNRModelDownloadConditions* other) const {
  if (other == this) return true;
  if (other == nullptr) return false;
  return allows_cellular_access_ == other->allows_cellular_access_ &&
         allows_background_downloading_ == other->allows_background_downloading_;
}

size_t VNRModelDownloadConditions::hash() const {
  std::hash<int> h;
  return h(allows_cellular_access_ ? 1 : 0) ^
         h(allows_background_downloading_ ? 1 : 0) ^ kHashMask;
}

std::shared_ptr<VNRModelDownloadConditions> VNRModelDownloadConditions::copy() const {
  auto copied = std::make_shared<VNRModelDownloadConditions>(
      allows_cellular_access_, allows_background_downloading_);
  copied->logging_proto_conditions_ = logging_proto_conditions_;
  return copied;
}
