// Where a translation package's archive lives, its SHA-256 and size: read
// from the model profile shipped in the resource bundle.
#ifndef TRANSLATE_VNR_TRANSLATE_MODEL_INFO_RETRIEVER_H_
#define TRANSLATE_VNR_TRANSLATE_MODEL_INFO_RETRIEVER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "sdk_common/vnr_model_downloader.h"
#include "translate/vnr_translator_logger.h"

// Base addresses ("https://host[/prefix]") of the edge and origin download
// servers; unset by default.
ABSL_DECLARE_FLAG(std::string, translate_model_edge_server_url);
ABSL_DECLARE_FLAG(std::string, translate_model_origin_server_url);

inline constexpr char VNRTranslateModelProfileBundleName[] = "VantorTranslate_resource.bundle";
inline constexpr char VNRTranslateModelProfileFileName[] = "profiles_r29.json";
inline constexpr char VNRTranslateModelDownloadUserAgent[] = "GCHSQPBJM_ELP1_MWIF_0";

// One package's entry of the profile.
struct VNRTranslateModelProfileEntry {
  // "RV" when it is a number, as its decimal text.
  absl::optional<std::string> revision;
  // "HASH" when it is a string.
  absl::optional<std::string> hash;
  // "SZ" when it is an integer.
  absl::optional<int64_t> size;
};

// Download statuses of the profile lookup.
enum VNRTranslateModelProfileStatus : int32_t {
  VNRTranslateModelProfileFound = 0,
  VNRTranslateModelProfileMetadataFileUnavailable = 1,
  VNRTranslateModelProfileMetadataEntryNotFound = 2,
  VNRTranslateModelProfileMetadataJsonInvalid = 3,
  VNRTranslateModelProfileMetadataHashNotFound = 4,
};

// The entry of `modelName` in a profile's text: {"PKG_HIGH": {name: {...}}}.
// Without one, *status tells why (JSON invalid, or entry not found).
absl::optional<VNRTranslateModelProfileEntry> VNRParseTranslateModelProfile(
    absl::string_view json, const std::string& modelName, int32_t* status);

class VNRTranslateModelInfoRetriever
    : public VNRModelInfoRetrieverInterop,
      public std::enable_shared_from_this<VNRTranslateModelInfoRetriever> {
 public:
  static std::shared_ptr<VNRTranslateModelInfoRetriever> initWithTranslateModelName(
      std::string translateModelName, std::string remoteModelName,
      std::shared_ptr<VNRNLAnalyticsLogger> logger);

  const std::string& translateModelName() const { return translate_model_name_; }
  const std::string& remoteModelName() const { return remote_model_name_; }
  VNRTranslatorLogger& logger() { return logger_; }

  // Reads the profile on a global queue and answers on `callbackQueue`.
  void retrieveModelInfoForRemoteModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                       std::shared_ptr<platform::dispatch::Queue> callbackQueue,
                                       Completion completion) override;

  // The configured base address followed by the path format, or nothing
  // when that server is not configured.
  static absl::optional<std::string> edgeDownloadURLFormat();
  static absl::optional<std::string> originDownloadURLFormat();
  // The format filled with "v5", the revision and the model name.
  std::string downloadURLWithFormat(const std::string& format, const std::string& revision) const;
  // The profile entry of the model, logging the lookup's failure status.
  absl::optional<VNRTranslateModelProfileEntry> modelProfileFromJSON(
      const std::string& translateModelName);

 private:
  VNRTranslateModelInfoRetriever(std::string translateModelName, std::string remoteModelName,
                                 std::shared_ptr<VNRNLAnalyticsLogger> logger);
  void Retrieve(const std::shared_ptr<platform::dispatch::Queue>& callbackQueue,
                const Completion& completion);

  const std::string translate_model_name_;
  const std::string remote_model_name_;
  VNRTranslatorLogger logger_;
};

#endif  // TRANSLATE_VNR_TRANSLATE_MODEL_INFO_RETRIEVER_H_
