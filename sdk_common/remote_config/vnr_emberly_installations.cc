#include "sdk_common/remote_config/vnr_emberly_installations.h"

#include <openssl/rand.h>

#include <utility>

#include "absl/flags/flag.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/log/log.h"
#include "nlohmann/json.hpp"
#include "sdk_common/remote_config/vnr_remote_config_files.h"
#include "sdk_common/remote_config/vnr_remote_config_logger.h"
#include "sdk_common/remote_config/vnr_remote_config_project.h"
#include "sdk_common/telemetry/vnr_analytics_logger.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_file_manager.h"

ABSL_FLAG(std::string, installations_server_url, "",
          "Base address of the installations service (an https address whose "
          "path ends in /v1).");

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

namespace {

constexpr char kAuthVersion[] = "EIS_v2";
constexpr char kSdkVersion[] = "o:i:vantor:1.0.0";
constexpr size_t kEidLength = 22;

platform::ErrorPtr ParserError(const nlohmann::json& json) {
  return VNRJSONParserError(!json.is_discarded());
}

// The member's text, or none when it is missing or not a string.
absl::optional<std::string> StringMember(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return absl::nullopt;
  return it->get<std::string>();
}

void Record(VNRRemoteConfigLogEventContext* context, VNRRemoteConfigErrorType type) {
  if (context != nullptr) context->addErrorOfType(type);
}

std::string CreateInstallationURL() {
  return absl::StrCat(absl::GetFlag(FLAGS_installations_server_url), "/projects/",
                      VNRPercentEncodedPathSegment(VNRRemoteConfigProject::projectNumber()),
                      "/installations");
}

platform::HTTPRequest InstallationsRequest(std::string url) {
  platform::HTTPRequest request;
  request.url = std::move(url);
  request.method = "POST";
  request.headers["x-qlon-api-key"] = VNRRemoteConfigProject::projectAPIKey();
  request.headers["Accept"] = "application/json";
  request.headers["Content-Type"] = "application/json";
  return request;
}

}  // namespace

platform::ErrorPtr VNRRemoteConfigNotConfiguredError(const std::string& serverURLSetting,
                                                     const std::string& serverURL) {
  std::string missing;
  if (serverURL.empty()) {
    missing = serverURLSetting;
  } else if (VNRRemoteConfigProject::projectNumber().empty()) {
    missing = "remote_config_project_number";
  } else if (VNRRemoteConfigProject::projectAPIKey().empty()) {
    missing = "remote_config_api_key";
  } else if (VNRRemoteConfigProject::quillonAppId().empty()) {
    missing = "remote_config_app_id_suffix";
  } else {
    return nullptr;
  }
  return vnr_internalMLErrorWithDescription(
      absl::StrCat("Remote configuration is not configured: ", missing, "."));
}

std::string VNRPercentEncodedPathSegment(absl::string_view segment) {
  std::string encoded;
  for (unsigned char c : segment) {
    if (absl::ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded.push_back(static_cast<char>(c));
    } else {
      absl::StrAppendFormat(&encoded, "%%%02X", c);
    }
  }
  return encoded;
}

// Identifiers.

VNREmberlyInstallationId::VNREmberlyInstallationId()
    : eid_(generateRandomEmberlyInstallationId()) {}

std::shared_ptr<VNREmberlyInstallationId>
VNREmberlyInstallationId::initWithRandomEmberlyInstallationId() {
  return std::make_shared<VNREmberlyInstallationId>();
}

std::string VNREmberlyInstallationId::generateRandomEmberlyInstallationId() {
  unsigned char bytes[17];
  // OpenSSL's generator is process-wide and thread-safe; it fails only when
  // it cannot be seeded, where no identifier may be made at all.
  if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
    LOG(FATAL) << "The random generator could not make an installation identifier.";
  }
  bytes[0] = static_cast<unsigned char>(0x70 | (bytes[0] & 0x0F));
  std::string encoded;
  absl::WebSafeBase64Escape(
      absl::string_view(reinterpret_cast<const char*>(bytes), sizeof(bytes)), &encoded);
  return encoded.substr(0, kEidLength);
}

bool VNREmberlyInstallationId::isValidEmberlyInstallationId(absl::string_view eid) {
  if (eid.size() != kEidLength) return false;
  if (eid[0] != 'c' && eid[0] != 'd' && eid[0] != 'e' && eid[0] != 'f') return false;
  for (unsigned char c : eid) {
    if (!absl::ascii_isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// Installation records.

VNREmberlyInstallationInfo::VNREmberlyInstallationInfo(std::string EID, std::string authToken,
                                                       std::string refreshToken,
                                                       absl::Time expirationTimestamp)
    : eid_(std::move(EID)),
      refresh_token_(std::move(refreshToken)),
      auth_token_(std::move(authToken)),
      expiration_timestamp_(expirationTimestamp) {}

std::shared_ptr<VNREmberlyInstallationInfo> VNREmberlyInstallationInfo::initWithJSONData(
    const std::string& data, VNRRemoteConfigLogEventContext* logEventContext,
    platform::ErrorPtr* error) {
  const nlohmann::json json = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    Record(logEventContext, ml_sdk::RemoteConfigLogEvent::FILE_READ_RETURNED_MALFORMED_DATA);
    vnr_saveInternalMLErrorWithDescription("Installation info is malformed.", ParserError(json),
                                           error);
    return nullptr;
  }
  const auto eid = StringMember(json, "EID");
  const auto authToken = StringMember(json, "auth_token");
  const auto refreshToken = StringMember(json, "refresh_token");
  const auto expiration = StringMember(json, "expiration_timestamp");
  absl::optional<absl::Time> expires;
  if (expiration.has_value()) expires = VNRTimeFromReferenceDateString(*expiration);
  if (!eid || !authToken || !refreshToken || !expires) {
    Record(logEventContext, ml_sdk::RemoteConfigLogEvent::FILE_READ_RETURNED_INVALID_DATA);
    vnr_saveUnknownMLErrorWithDescription("Installation info is invalid.", error);
    return nullptr;
  }
  return std::make_shared<VNREmberlyInstallationInfo>(*eid, *authToken, *refreshToken, *expires);
}

std::string VNREmberlyInstallationInfo::JSONData() const {
  nlohmann::json json = nlohmann::json::object();
  json["EID"] = eid_;
  json["auth_token"] = auth_token_;
  json["refresh_token"] = refresh_token_;
  json["expiration_timestamp"] = VNRReferenceDateString(expiration_timestamp_);
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The operation.

VNREmberlyInstallationOperation::VNREmberlyInstallationOperation(
    std::shared_ptr<platform::HTTPFetcherService> fetcherService, double maxRetryInterval,
    std::shared_ptr<VNRRemoteConfigLogger> remoteConfigLogger,
    const std::shared_ptr<VNRRemoteConfigLogEventContext>& logEventContext,
    CompletionHandler completionHandler)
    : fetcher_service_(std::move(fetcherService)),
      max_retry_interval_(maxRetryInterval),
      remote_config_logger_(std::move(remoteConfigLogger)),
      log_event_context_(
          remote_config_logger_->eventContextForInstallationIDInitWithBaseEventContext(
              logEventContext)),
      completion_handler_(std::move(completionHandler)) {}

void VNREmberlyInstallationOperation::Complete(
    std::shared_ptr<VNREmberlyInstallationInfo> installation, platform::ErrorPtr error) {
  CompletionHandler handler;
  {
    absl::MutexLock lock(&mutex_);
    handler.swap(completion_handler_);
  }
  if (handler) handler(std::move(installation), std::move(error));
}

void VNREmberlyInstallationOperation::FinishWith(
    std::shared_ptr<VNREmberlyInstallationInfo> installation, platform::ErrorPtr error) {
  log_event_context_->finish();
  Finish();
  Complete(std::move(installation), std::move(error));
}

void VNREmberlyInstallationOperation::cancel() {
  Cancel();
  if (fetcher_service_ != nullptr) fetcher_service_->StopAllFetchers();
  if (is_executing()) Finish();
  Complete(nullptr, vnr_unknownMLErrorWithDescription("Installation operation cancelled."));
}

void VNREmberlyInstallationOperation::Main() {
  if (is_cancelled()) {
    Finish();
    return;
  }
  if (!VNRFileManager::isFileReachableAtURL(
          VNREmberlyInstallationsRestClient::pathForInstallationTokens())) {
    registerNewInstallation();
    return;
  }
  platform::ErrorPtr error;
  std::shared_ptr<VNREmberlyInstallationInfo> installation =
      loadInformationFromDiskWithError(&error);
  if (installation == nullptr) {
    // A damaged file never blocks: a new registration replaces it.
    log_event_context_->markUnhandledErrorsAsPartiallyHandled();
    registerNewInstallation();
    return;
  }
  if (installation->expirationTimestamp() > absl::Now()) {
    FinishWith(installation, nullptr);
    return;
  }
  refreshInstallation(installation);
}

void VNREmberlyInstallationOperation::registerNewInstallation() {
  auto registration =
      remote_config_logger_->eventContextForInstallationIDRegisterNewIDWithBaseEventContext(
          log_event_context_);
  auto create =
      remote_config_logger_->eventContextForInstallationIDEISCreateInstallationWithBaseEventContext(
          registration);
  auto finishAll = [this, create, registration](
                       std::shared_ptr<VNREmberlyInstallationInfo> installation,
                       platform::ErrorPtr error) {
    create->finish();
    registration->finish();
    FinishWith(std::move(installation), std::move(error));
  };
  if (platform::ErrorPtr unset = VNRRemoteConfigNotConfiguredError(
          "installations_server_url", absl::GetFlag(FLAGS_installations_server_url))) {
    finishAll(nullptr, unset);
    return;
  }
  platform::HTTPRequest request = InstallationsRequest(CreateInstallationURL());
  nlohmann::json body = nlohmann::json::object();
  body["eid"] = VNREmberlyInstallationId::generateRandomEmberlyInstallationId();
  body["appId"] = VNRRemoteConfigProject::quillonAppId();
  body["authVersion"] = kAuthVersion;
  body["sdkVersion"] = kSdkVersion;
  request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const absl::Time requestedAt = absl::Now();
  std::weak_ptr<Operation> weak = weak_from_this();
  fetcherWithRequest(std::move(request))
      ->BeginFetch([weak, requestedAt, create, registration, finishAll](
                       std::string data, platform::ErrorPtr fetchError) {
        auto self = weak.lock();
        if (self == nullptr) return;
        if (fetchError != nullptr) {
          create->addErrorOfType(ml_sdk::RemoteConfigLogEvent::RPC_ERROR);
          create->setHTTPResponseCode(fetchError->code());
          finishAll(nullptr, vnr_mlErrorWithHttpStatusCode(fetchError->code(),
                                                           "Failed to register installation."));
          return;
        }
        platform::ErrorPtr error;
        auto installation = loadInstallationFromData(data, requestedAt, registration.get(), &error);
        if (installation != nullptr) saveInstallationInfo(*installation, registration.get(), &error);
        finishAll(installation, error);
      });
}

void VNREmberlyInstallationOperation::refreshInstallation(
    const std::shared_ptr<VNREmberlyInstallationInfo>& installation) {
  auto refresh = remote_config_logger_
                     ->eventContextForInstallationIDRefreshTemporaryTokenWithBaseEventContext(
                         log_event_context_);
  auto token =
      remote_config_logger_->eventContextForInstallationIDEISGenerateAuthTokenWithBaseEventContext(
          refresh);
  auto finishAll = [this, token, refresh](std::shared_ptr<VNREmberlyInstallationInfo> refreshed,
                                          platform::ErrorPtr error) {
    token->finish();
    refresh->finish();
    log_event_context_->markUnhandledErrorsAsPartiallyHandled();
    FinishWith(std::move(refreshed), std::move(error));
  };
  if (platform::ErrorPtr unset = VNRRemoteConfigNotConfiguredError(
          "installations_server_url", absl::GetFlag(FLAGS_installations_server_url))) {
    finishAll(nullptr, unset);
    return;
  }
  platform::HTTPRequest request = InstallationsRequest(
      absl::StrCat(CreateInstallationURL(), "/",
                   VNRPercentEncodedPathSegment(installation->EID()), "/authTokens:generate"));
  request.headers["authorization"] =
      absl::StrFormat("%s %s", kAuthVersion, installation->refreshToken());
  const absl::Time requestedAt = absl::Now();
  std::weak_ptr<Operation> weak = weak_from_this();
  fetcherWithRequest(std::move(request))
      ->BeginFetch([weak, requestedAt, installation, token, refresh, finishAll](
                       std::string data, platform::ErrorPtr fetchError) {
        auto self = weak.lock();
        if (self == nullptr) return;
        if (fetchError != nullptr) {
          token->addErrorOfType(ml_sdk::RemoteConfigLogEvent::RPC_ERROR);
          token->setHTTPResponseCode(fetchError->code());
          finishAll(nullptr, vnr_mlErrorWithHttpStatusCode(fetchError->code(),
                                                           "Failed to refresh installation."));
          return;
        }
        platform::ErrorPtr error;
        auto refreshed = loadRefreshedInstallationFromData(data, *installation, requestedAt,
                                                           refresh.get(), &error);
        if (refreshed != nullptr) saveInstallationInfo(*refreshed, refresh.get(), &error);
        finishAll(refreshed, error);
      });
}

absl::optional<double> VNREmberlyInstallationOperation::timeIntervalFromString(
    absl::string_view text) {
  if (text.size() < 2) return absl::nullopt;
  const absl::string_view number = text.substr(0, text.size() - 1);
  bool digit = false;
  for (char c : number) {
    if (absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c != '.') {
      return absl::nullopt;
    }
  }
  double seconds = 0;
  if (!digit || !absl::SimpleAtod(number, &seconds) || seconds > 1e12) return absl::nullopt;
  return seconds;
}

std::shared_ptr<VNREmberlyInstallationInfo>
VNREmberlyInstallationOperation::loadInstallationFromData(
    const std::string& data, absl::Time requestedAt,
    VNRRemoteConfigLogEventContext* logEventContext, platform::ErrorPtr* error) {
  const nlohmann::json json = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    Record(logEventContext, ml_sdk::RemoteConfigLogEvent::RPC_RETURNED_MALFORMED_RESULT);
    vnr_saveInternalMLErrorWithDescription("Malformed response.", ParserError(json), error);
    return nullptr;
  }
  const auto eid = StringMember(json, "eid");
  const auto refreshToken = StringMember(json, "refreshToken");
  absl::optional<std::string> token;
  absl::optional<double> expiresIn;
  const auto authToken = json.find("authToken");
  if (authToken != json.end() && authToken->is_object()) {
    token = StringMember(*authToken, "token");
    if (auto text = StringMember(*authToken, "expiresIn")) expiresIn = timeIntervalFromString(*text);
  }
  if (!eid || !refreshToken || !token || !expiresIn) {
    Record(logEventContext, ml_sdk::RemoteConfigLogEvent::RPC_RETURNED_INVALID_RESULT);
    vnr_saveUnknownMLErrorWithDescription("Incomplete response.", error);
    return nullptr;
  }
  return std::make_shared<VNREmberlyInstallationInfo>(*eid, *token, *refreshToken,
                                                      requestedAt + absl::Seconds(*expiresIn));
}

std::shared_ptr<VNREmberlyInstallationInfo>
VNREmberlyInstallationOperation::loadRefreshedInstallationFromData(
    const std::string& data, const VNREmberlyInstallationInfo& installation,
    absl::Time requestedAt, VNRRemoteConfigLogEventContext* logEventContext,
    platform::ErrorPtr* error) {
  const nlohmann::json json = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    Record(logEventContext, ml_sdk::RemoteConfigLogEvent::RPC_RETURNED_MALFORMED_RESULT);
    vnr_saveInternalMLErrorWithDescription("Malformed response.", ParserError(json), error);
    return nullptr;
  }
  const auto token = StringMember(json, "token");
  absl::optional<double> expiresIn;
  if (auto text = StringMember(json, "expiresIn")) expiresIn = timeIntervalFromString(*text);
  if (!token || !expiresIn) {
    Record(logEventContext, ml_sdk::RemoteConfigLogEvent::RPC_RETURNED_INVALID_RESULT);
    vnr_saveUnknownMLErrorWithDescription("Incomplete response.", error);
    return nullptr;
  }
  return std::make_shared<VNREmberlyInstallationInfo>(installation.EID(), *token,
                                                      installation.refreshToken(),
                                                      requestedAt + absl::Seconds(*expiresIn));
}

std::shared_ptr<VNREmberlyInstallationInfo>
VNREmberlyInstallationOperation::loadInformationFromDiskWithError(platform::ErrorPtr* error) {
  platform::ErrorPtr fileError;
  const absl::optional<std::string> data =
      VNRReadFile(VNREmberlyInstallationsRestClient::pathForInstallationTokens(), &fileError);
  if (!data.has_value()) {
    log_event_context_->addErrorOfType(ml_sdk::RemoteConfigLogEvent::FILE_READ_FAILED);
    vnr_saveInternalMLErrorWithDescription("Couldn't read file.", fileError, error);
    return nullptr;
  }
  return VNREmberlyInstallationInfo::initWithJSONData(*data, log_event_context_.get(), error);
}

bool VNREmberlyInstallationOperation::saveInstallationInfo(
    const VNREmberlyInstallationInfo& installation,
    VNRRemoteConfigLogEventContext* logEventContext, platform::ErrorPtr* error) {
  const std::string path = VNREmberlyInstallationsRestClient::pathForInstallationTokens();
  platform::ErrorPtr fileError;
  if (!VNRCreateDirectory(VNRRemoteConfigDirectoryURL(), &fileError)) {
    Record(logEventContext, ml_sdk::RemoteConfigLogEvent::DIRECTORY_CREATION_FAILED);
    vnr_saveInternalMLErrorWithDescription("Error creating directory on disk", fileError, error);
    return false;
  }
  if (!VNRWriteFileAtomically(path, installation.JSONData(), &fileError) ||
      !VNRFileManager::isFileReachableAtURL(path)) {
    Record(logEventContext, ml_sdk::RemoteConfigLogEvent::FILE_WRITE_FAILED);
    vnr_saveUnknownMLErrorWithDescription("Error saving file on disk", error);
    return false;
  }
  return true;
}

std::shared_ptr<platform::HTTPFetcher> VNREmberlyInstallationOperation::fetcherWithRequest(
    platform::HTTPRequest request) {
  auto fetcher = fetcher_service_->FetcherWithRequest(std::move(request));
  fetcher->set_retry_enabled(true);
  fetcher->set_max_retry_interval(absl::Seconds(max_retry_interval_));
  fetcher->set_use_background_session(true);
  return fetcher;
}

// The client.

std::shared_ptr<VNREmberlyInstallationsRestClient> VNREmberlyInstallationsRestClient::restClient() {
  return std::make_shared<VNREmberlyInstallationsRestClient>(
      platform::HTTPFetcherService::Create(),
      VNRRemoteConfigLogger::initWithAnalyticsLogger(
          VNRAnalyticsLogger::statsLoggerForContext(VNRContext::defaultContext(), "4.2.0", 5)));
}

VNREmberlyInstallationsRestClient::VNREmberlyInstallationsRestClient(
    std::shared_ptr<platform::HTTPFetcherService> fetcherService,
    std::shared_ptr<VNRRemoteConfigLogger> remoteConfigLogger)
    : fetcher_service_(std::move(fetcherService)),
      remote_config_logger_(std::move(remoteConfigLogger)),
      request_queue_(platform::dispatch::OperationQueue::Create("installations")) {
  request_queue_->set_max_concurrent_operation_count(1);
}

std::string VNREmberlyInstallationsRestClient::pathForInstallationTokens() {
  return VNRRemoteConfigDirectoryURL() + "/installation.json";
}

void VNREmberlyInstallationsRestClient::getInstallationWithLogEventContext(
    const std::shared_ptr<VNRRemoteConfigLogEventContext>& logEventContext,
    VNREmberlyInstallationOperation::CompletionHandler completionHandler) {
  request_queue_->AddOperation(std::make_shared<VNREmberlyInstallationOperation>(
      fetcher_service_, max_retry_interval_, remote_config_logger_, logEventContext,
      std::move(completionHandler)));
}
