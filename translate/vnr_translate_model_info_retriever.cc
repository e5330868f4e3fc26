#include "translate/vnr_translate_model_info_retriever.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "absl/flags/flag.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/strip.h"
#include "nlohmann/json.hpp"
#include "platform/bundle_info/bundle_info.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_remote_model.h"

ABSL_FLAG(std::string, translate_model_edge_server_url, "",
          "Base address of the edge server that translation packages are downloaded from");
ABSL_FLAG(std::string, translate_model_origin_server_url, "",
          "Base address of the origin server, the fall-back for translation package downloads");

namespace {

constexpr char kEdgePathFormat[] = "/edgedl/translate/offline/%s/high/r%s/%s.zip";
constexpr char kOriginPathFormat[] = "/translate/offline/%s/high/r%s/%s.zip";

absl::optional<std::string> FormatWithBase(const std::string& base, const char* path) {
  if (base.empty()) return absl::nullopt;
  return absl::StrCat(absl::StripSuffix(base, "/"), path);
}

// A JSON number as the revision text: integers in decimal, others in the
// shortest form that reads back.
std::string NumberText(const nlohmann::json& number) {
  if (number.is_number_integer()) {
    return number.is_number_unsigned() ? absl::StrCat(number.get<uint64_t>())
                                       : absl::StrCat(number.get<int64_t>());
  }
  const double value = number.get<double>();
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return absl::StrCat(static_cast<int64_t>(value));
  }
  return absl::StrFormat("%.17g", value);
}

}  // namespace

absl::optional<VNRTranslateModelProfileEntry> VNRParseTranslateModelProfile(
    absl::string_view json, const std::string& modelName, int32_t* status) {
  nlohmann::json profile = nlohmann::json::parse(json.begin(), json.end(), nullptr,
                                                 /*allow_exceptions=*/false);
  if (profile.is_discarded()) {
    *status = VNRTranslateModelProfileMetadataJsonInvalid;
    return absl::nullopt;
  }
  *status = VNRTranslateModelProfileMetadataEntryNotFound;
  if (!profile.is_object()) return absl::nullopt;
  auto packages = profile.find("PKG_HIGH");
  if (packages == profile.end() || !packages->is_object()) return absl::nullopt;
  auto entry = packages->find(modelName);
  if (entry == packages->end() || !entry->is_object()) return absl::nullopt;
  *status = VNRTranslateModelProfileFound;
  VNRTranslateModelProfileEntry result;
  auto revision = entry->find("RV");
  if (revision != entry->end() && revision->is_number()) result.revision = NumberText(*revision);
  auto hash = entry->find("HASH");
  if (hash != entry->end() && hash->is_string()) result.hash = hash->get<std::string>();
  auto size = entry->find("SZ");
  if (size != entry->end() && size->is_number_integer()) {
    if (size->is_number_unsigned()) {
      const uint64_t value = size->get<uint64_t>();
      if (value <= static_cast<uint64_t>(INT64_MAX)) result.size = static_cast<int64_t>(value);
    } else {
      result.size = size->get<int64_t>();
    }
  }
  return result;
}

std::shared_ptr<VNRTranslateModelInfoRetriever>
VNRTranslateModelInfoRetriever::initWithTranslateModelName(
    std::string translateModelName, std::string remoteModelName,
    std::shared_ptr<VNRNLAnalyticsLogger> logger) {
  return std::shared_ptr<VNRTranslateModelInfoRetriever>(new VNRTranslateModelInfoRetriever(
      std::move(translateModelName), std::move(remoteModelName), std::move(logger)));
}

VNRTranslateModelInfoRetriever::VNRTranslateModelInfoRetriever(
    std::string translateModelName, std::string remoteModelName,
    std::shared_ptr<VNRNLAnalyticsLogger> logger)
    : translate_model_name_(std::move(translateModelName)),
      remote_model_name_(std::move(remoteModelName)),
      logger_(std::move(logger)) {}

absl::optional<std::string> VNRTranslateModelInfoRetriever::edgeDownloadURLFormat() {
  return FormatWithBase(absl::GetFlag(FLAGS_translate_model_edge_server_url), kEdgePathFormat);
}

absl::optional<std::string> VNRTranslateModelInfoRetriever::originDownloadURLFormat() {
  return FormatWithBase(absl::GetFlag(FLAGS_translate_model_origin_server_url),
                        kOriginPathFormat);
}

std::string VNRTranslateModelInfoRetriever::downloadURLWithFormat(
    const std::string& format, const std::string& revision) const {
  // The formats hold exactly three "%s".
  std::string url;
  size_t start = 0;
  const std::string values[] = {"v5", revision, translate_model_name_};
  for (const std::string& value : values) {
    const size_t at = format.find("%s", start);
    if (at == std::string::npos) break;
    absl::StrAppend(&url, format.substr(start, at - start), value);
    start = at + 2;
  }
  absl::StrAppend(&url, format.substr(start));
  return url;
}

absl::optional<VNRTranslateModelProfileEntry> VNRTranslateModelInfoRetriever::modelProfileFromJSON(
    const std::string& translateModelName) {
  const std::string path =
      absl::StrCat(platform::BundleInfo::FrameworkResourceDirectory(), "/",
                   VNRTranslateModelProfileBundleName, "/", VNRTranslateModelProfileFileName);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logger_.logThrottledDownloadEventWithStatus(VNRTranslateModelProfileMetadataFileUnavailable);
    return absl::nullopt;
  }
  std::stringstream content;
  content << in.rdbuf();
  int32_t status = VNRTranslateModelProfileFound;
  auto entry = VNRParseTranslateModelProfile(content.str(), translateModelName, &status);
  if (!entry.has_value()) logger_.logThrottledDownloadEventWithStatus(status);
  return entry;
}

void VNRTranslateModelInfoRetriever::retrieveModelInfoForRemoteModel(
    const std::shared_ptr<VNRRemoteModel>&, std::shared_ptr<platform::dispatch::Queue> callbackQueue,
    Completion completion) {
  if (!completion) return;
  std::weak_ptr<VNRTranslateModelInfoRetriever> weak = weak_from_this();
  platform::dispatch::GlobalQueue(platform::dispatch::QualityOfService::kUserInitiated)
      ->Async([weak, callbackQueue = std::move(callbackQueue), completion = std::move(completion)] {
        auto self = weak.lock();
        if (self == nullptr) return;
        self->Retrieve(callbackQueue, completion);
      });
}

void VNRTranslateModelInfoRetriever::Retrieve(
    const std::shared_ptr<platform::dispatch::Queue>& callbackQueue, const Completion& completion) {
  auto fail = [&](const std::string& description) {
    callbackQueue->Async([completion, error = vnr_internalMLErrorWithDescription(description)] {
      completion(nullptr, error);
    });
  };
  auto entry = modelProfileFromJSON(translate_model_name_);
  if (!entry.has_value()) {
    fail(absl::StrFormat(
        "Model profile was not found from JSON or JSON could not be parsed for model %s.",
        translate_model_name_));
    return;
  }
  if (!entry->revision.has_value()) {
    logger_.logThrottledDownloadEventWithStatus(VNRTranslateModelProfileMetadataEntryNotFound);
    fail(absl::StrFormat("Model revision was not found from JSON for model %s.",
                         translate_model_name_));
    return;
  }
  if (!entry->hash.has_value()) {
    logger_.logThrottledDownloadEventWithStatus(VNRTranslateModelProfileMetadataHashNotFound);
    fail(absl::StrFormat("Model hash was not found from JSON for model %s.",
                         translate_model_name_));
    return;
  }
  absl::optional<std::string> edge = edgeDownloadURLFormat();
  absl::optional<std::string> origin = originDownloadURLFormat();
  if (!edge.has_value() && !origin.has_value()) {
    fail("Model download server is not configured.");
    return;
  }
  // With one server configured it is the only address.
  const std::string primary = downloadURLWithFormat(edge.has_value() ? *edge : *origin,
                                                    *entry->revision);
  auto info = std::make_shared<VNRRemoteModelInfo>(remote_model_name_, primary, *entry->hash);
  if (edge.has_value() && origin.has_value()) {
    info->setFallbackDownloadURL(downloadURLWithFormat(*origin, *entry->revision));
  }
  info->setSize(entry->size);
  info->setRequestHeaders(
      VNRRemoteModelInfo::Headers{{"User-Agent", VNRTranslateModelDownloadUserAgent}});
  callbackQueue->Async([completion, info] { completion(info, nullptr); });
}
