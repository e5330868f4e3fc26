#include "sdk_common/remote_config/vnr_config_fetch_http_client.h"

#include <zlib.h>

#include <utility>

#include "absl/flags/flag.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/time/clock.h"
#include "nlohmann/json.hpp"
#include "platform/bundle_info/bundle_info.h"
#include "platform/device_info/device_info.h"
#include "sdk_common/remote_config/vnr_config_content.h"
#include "sdk_common/remote_config/vnr_emberly_installations.h"
#include "sdk_common/remote_config/vnr_remote_config_files.h"
#include "sdk_common/remote_config/vnr_remote_config_logger.h"
#include "sdk_common/remote_config/vnr_remote_config_project.h"
#include "sdk_common/telemetry/vnr_analytics_logger.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"

ABSL_FLAG(std::string, remote_config_server_url, "",
          "Base address of the remote-configuration service (an https address "
          "whose path ends in /v1).");

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

namespace {

constexpr char kNamespace[] = "emberly";

// "pt_BR" and "pt-br" compare equal.
std::string NormalizedTag(absl::string_view tag) {
  return absl::AsciiStrToLower(absl::StrReplaceAll(tag, {{"_", "-"}}));
}

absl::string_view LanguageOf(absl::string_view tag) { return tag.substr(0, tag.find('-')); }

}  // namespace

// Device facts.

std::string VNRDevice::deviceCountry() {
  absl::optional<std::string> region = platform::DeviceInfo::RegionCode();
  return region.has_value() ? *region : "(null)";
}

std::string VNRDevice::deviceLocale() {
  const std::vector<std::string>& list = emberlyLocaleList();
  // Per preferred language: the same locale, else its bare language, else
  // the first locale of its language.
  for (const std::string& preferred : platform::DeviceInfo::PreferredLanguages()) {
    const std::string wanted = NormalizedTag(preferred);
    const absl::string_view language = LanguageOf(wanted);
    if (language.empty()) continue;
    const std::string* sameLanguage = nullptr;
    const std::string* bareLanguage = nullptr;
    for (const std::string& candidate : list) {
      const std::string normalized = NormalizedTag(candidate);
      if (normalized == wanted) return candidate;
      if (normalized == language && bareLanguage == nullptr) bareLanguage = &candidate;
      if (LanguageOf(normalized) == language && sameLanguage == nullptr) sameLanguage = &candidate;
    }
    if (bareLanguage != nullptr) return *bareLanguage;
    if (sameLanguage != nullptr) return *sameLanguage;
  }
  return "en";
}

std::string VNRDevice::deviceTimezone() { return platform::DeviceInfo::TimeZoneName(); }

std::string VNRDevice::deviceSystemVersion() { return platform::DeviceInfo::SystemVersion(); }

std::string VNRDevice::currentAppBundleName() {
  const std::string identifier = platform::BundleInfo::MainBundleIdentifier();
  return identifier.empty() ? "(null)" : identifier;
}

std::string VNRDevice::currentAppVersion() {
  const std::string version = platform::BundleInfo::MainBundleVersion();
  return version.empty() ? "(null)" : version;
}

const std::vector<std::string>& VNRDevice::emberlyLocaleList() {
  static const std::vector<std::string>* const list = new std::vector<std::string>{
      "sq_AL", "be_BY", "bg_BG", "ca", "ca_ES", "hr", "hr_HR", "cs", "cs_CZ", "da", "da_DK",
      "et_EE", "fi", "fi_FI", "he", "iw_IL", "hi_IN", "hu", "hu_HU", "is_IS", "id", "in_ID",
      "id_ID", "ga_IE", "ko", "ko_KR", "ko-KR", "lv_LV", "lt_LT", "mk_MK", "ms_MY", "mt_MT",
      "pl", "pl_PL", "pl-PL", "ro", "ro_RO", "ru_RU", "ru", "ru_BY", "ru_KZ", "ru-RU", "sk",
      "sk_SK", "sl_SI", "sv", "sv_SE", "sv-SE", "tr", "tr-TR", "tr_TR", "uk", "uk_UA", "vi",
      "vi_VN", "ar", "ar_DZ", "ar_BH", "ar_EG", "ar_IQ", "ar_JO", "ar_KW", "ar_LB", "ar_LY",
      "ar_MA", "ar_OM", "ar_QA", "ar_SA", "ar_SD", "ar_SY", "ar_TN", "ar_AE", "ar_YE", "ar_GB",
      "ar-IQ", "ar_US", "zh_CN", "zh_SG", "zh-Hans", "zh_TW", "zh-Hant", "zh-TW", "nl", "nl_BE",
      "nl_NL", "nl-NL", "en", "en_AU", "en_CA", "en_IN", "en_IE", "en_MT", "en_NZ", "en_PH",
      "en_SG", "en_ZA", "en_GB", "en_US", "en_AE", "en-AE", "en_AS", "en-AU", "en_BD", "en-CA",
      "en_EG", "en_ES", "en_GB", "en-GB", "en_HK", "en_ID", "en-IN", "en_NG", "en-PH", "en_PK",
      "en-SG", "en-US", "fr", "fr_BE", "fr_CA", "fr_FR", "fr_LU", "fr_CH", "fr-CA", "fr-FR",
      "fr_MA", "de", "de_AT", "de_DE", "de_LU", "de_CH", "de-DE", "el", "el_CY", "el_GR", "it",
      "it_IT", "it_CH", "it-IT", "ja", "ja_JP", "ja_JP_JP", "ja-JP", "nb", "no_NO", "no_NO_NY",
      "nb_NO", "pt_BR", "pt-BR", "pt", "pt_PT", "pt-PT", "sr_BA", "sr_ME", "sr_RS",
      "sr_Latn_BA", "sr_Latn_ME", "sr_Latn_RS", "es", "es_ES", "es-ES", "es-MX", "es_MX",
      "es_US", "es-US", "es_AR", "es_BO", "es_CL", "es_CO", "es_CR", "es_DO", "es_EC", "es_SV",
      "es_GT", "es_HN", "es_NI", "es_PA", "es_PY", "es_PE", "es_PR", "es_UY", "es_VE", "es-AR",
      "es-CL", "es-CO", "th", "th_TH", "th_TH_TH"
  };
  return *list;
}

// The client.

std::string VNRGzipCompress(const std::string& data) {
  z_stream stream{};
  // 31: a gzip wrapper around the deflate stream.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return "";
  }
  std::string out(deflateBound(&stream, data.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END ? out : "";
}

std::shared_ptr<VNRConfigFetchHTTPClient> VNRConfigFetchHTTPClient::configFetchHTTPClient() {
  return std::make_shared<VNRConfigFetchHTTPClient>(
      platform::HTTPFetcherService::Create(),
      VNRRemoteConfigLogger::initWithAnalyticsLogger(
          VNRAnalyticsLogger::statsLoggerForContext(VNRContext::defaultContext(), "4.2.0", 5)));
}

VNRConfigFetchHTTPClient::VNRConfigFetchHTTPClient(
    std::shared_ptr<platform::HTTPFetcherService> fetcherService,
    std::shared_ptr<VNRRemoteConfigLogger> remoteConfigLogger)
    : fetcher_service_(std::move(fetcherService)),
      remote_config_logger_(std::move(remoteConfigLogger)) {}

std::string VNRConfigFetchHTTPClient::remoteConfigServerURL() const {
  return absl::StrCat(absl::GetFlag(FLAGS_remote_config_server_url), "/projects/",
                      VNRPercentEncodedPathSegment(VNRRemoteConfigProject::projectNumber()),
                      "/namespaces/", kNamespace, "/:fetch?key=",
                      VNRPercentEncodedPathSegment(VNRRemoteConfigProject::projectAPIKey()));
}

platform::HTTPRequest VNRConfigFetchHTTPClient::requestWithInstallationInfo(
    const VNREmberlyInstallationInfo& installation) const {
  platform::HTTPRequest request;
  request.url = remoteConfigServerURL();
  request.method = "POST";
  request.headers["Content-Type"] = "application/json";
  const std::string bundle = platform::BundleInfo::MainBundleIdentifier();
  if (!bundle.empty()) request.headers["X-Ios-Bundle-Identifier"] = bundle;
  request.headers["Content-Encoding"] = "gzip";
  request.headers["Accept-Encoding"] = "gzip";
  nlohmann::json body = nlohmann::json::object();
  body["app_instance_id"] = installation.EID();
  body["app_instance_id_token"] = installation.authToken();
  body["app_id"] = VNRRemoteConfigProject::quillonAppId();
  body["country_code"] = VNRDevice::deviceCountry();
  body["language_code"] = VNRDevice::deviceLocale();
  body["platform_version"] = VNRDevice::deviceSystemVersion();
  body["time_zone"] = VNRDevice::deviceTimezone();
  body["package_name"] = VNRDevice::currentAppBundleName();
  body["app_version"] = VNRDevice::currentAppVersion();
  request.body =
      VNRGzipCompress(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return request;
}

std::shared_ptr<platform::HTTPFetcher> VNRConfigFetchHTTPClient::fetcherWithRequest(
    platform::HTTPRequest request) const {
  auto fetcher = fetcher_service_->FetcherWithRequest(std::move(request));
  fetcher->set_retry_enabled(true);
  fetcher->set_max_retry_interval(absl::Seconds(max_retry_interval_));
  fetcher->set_use_background_session(true);
  return fetcher;
}

void VNRConfigFetchHTTPClient::fetchWithInstallationInfo(
    const std::shared_ptr<VNREmberlyInstallationInfo>& installation,
    const std::shared_ptr<VNRRemoteConfigLogEventContext>& logEventContext,
    CompletionHandler completionHandler) {
  auto request =
      remote_config_logger_->eventContextForRemoteConfigERCFetchWithBaseEventContext(
          logEventContext);
  if (platform::ErrorPtr unset = VNRRemoteConfigNotConfiguredError(
          "remote_config_server_url", absl::GetFlag(FLAGS_remote_config_server_url))) {
    request->finish();
    completionHandler(nullptr, unset);
    return;
  }
  if (installation == nullptr) {
    request->finish();
    completionHandler(nullptr, vnr_internalMLErrorWithDescription("No installation."));
    return;
  }
  fetcherWithRequest(requestWithInstallationInfo(*installation))
      ->BeginFetch([request, logEventContext, completionHandler](std::string data,
                                                                 platform::ErrorPtr fetchError) {
        std::shared_ptr<VNRConfigContent> content;
        platform::ErrorPtr error;
        if (fetchError != nullptr) {
          request->addErrorOfType(ml_sdk::RemoteConfigLogEvent::RPC_ERROR);
          request->setHTTPResponseCode(fetchError->code());
          error = vnr_mlErrorWithHttpStatusCode(fetchError->code(), "Failed to fetch configs.");
        } else {
          content = loadWithData(data, logEventContext.get(), &error);
        }
        request->finish();
        completionHandler(std::move(content), std::move(error));
      });
}

std::shared_ptr<VNRConfigContent> VNRConfigFetchHTTPClient::loadWithData(
    const std::string& data, VNRRemoteConfigLogEventContext* logEventContext,
    platform::ErrorPtr* error) {
  const absl::Time fetchedAt = absl::Now();
  const nlohmann::json json = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    if (logEventContext != nullptr) {
      logEventContext->addErrorOfType(ml_sdk::RemoteConfigLogEvent::RPC_RETURNED_MALFORMED_RESULT);
    }
    vnr_saveInternalMLErrorWithDescription(
        "Malformed response.",
        VNRJSONParserError(!json.is_discarded()),
        error);
    return nullptr;
  }
  auto invalid = [&]() -> std::shared_ptr<VNRConfigContent> {
    if (logEventContext != nullptr) {
      logEventContext->addErrorOfType(ml_sdk::RemoteConfigLogEvent::RPC_RETURNED_INVALID_RESULT);
    }
    vnr_saveUnknownMLErrorWithDescription("Invalid response.", error);
    return nullptr;
  };
  const auto entries = json.find("entries");
  const auto appName = json.find("appName");
  const auto state = json.find("state");
  if (entries == json.end() || !entries->is_object() || appName == json.end() ||
      !appName->is_string() || state == json.end() || !state->is_string() ||
      appName->get<std::string>() != VNRDevice::currentAppBundleName() ||
      state->get<std::string>() != "UPDATE") {
    return invalid();
  }
  VNRConfigContent::Content content;
  for (const auto& [key, value] : entries->items()) {
    // Values are JSON value texts; one of another kind is not a value text.
    if (!value.is_string()) return invalid();
    content[key] = value.get<std::string>();
  }
  return std::make_shared<VNRConfigContent>(std::move(content), fetchedAt);
}
