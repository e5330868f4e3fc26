#include "translate/vnr_translate_rapid_response.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "nlohmann/json.hpp"
#include "platform/bundle_info/bundle_info.h"
#include "platform/file_manager/file_manager.h"
#include "sdk_common/vnr_file_manager.h"
#include "sdk_common/remote_config/vnr_remote_config.h"
#include "sdk_common/vnr_log.h"
#include "service_messages/dict_spec.pb.h"
#include "translate/vnr_translate_model_info_retriever.h"
#include "translate/vnr_translate_model_loader.h"

namespace {

struct KindNames {
  const char* file_format;
  const char* key_prefix;
};

KindNames NamesOf(VNRTranslateRapidResponseKind kind) {
  switch (kind) {
    case VNRTranslateRapidResponseKindNMT:
      return {"nmt_rapid_response_", "nl_translate_rapid_response_nmt_"};
    case VNRTranslateRapidResponseKindFallbackToPB:
      return {"fallback_to_pb_", "nl_translate_rapid_response_pbmt_"};
    case VNRTranslateRapidResponseKindSTT:
      return {"stt_rapid_response_", "nl_translate_rapid_response_stt_"};
  }
  return {"", ""};
}

constexpr VNRTranslateRapidResponseKind kKinds[] = {VNRTranslateRapidResponseKindNMT,
                                                   VNRTranslateRapidResponseKindFallbackToPB,
                                                   VNRTranslateRapidResponseKindSTT};

std::atomic<bool> fetching_enabled{true};

absl::Mutex remote_config_mutex;
// The process's shared remote configuration, reached only when first used.
class SharedRemoteConfig : public VNRRapidResponseRemoteConfig {
 public:
  void setDefaults(const std::map<std::string, std::string>& defaults) override {
    VNRRemoteConfig::remoteConfig()->setDefaults(defaults);
  }
  void fetchAndActivate() override { VNRRemoteConfig::remoteConfig()->fetchAndActivate(); }
  std::string configValueForKey(const std::string& key) override {
    return VNRRemoteConfig::remoteConfig()->configValueForKey(key);
  }
};

std::shared_ptr<VNRRapidResponseRemoteConfig>& RemoteConfigSlot() {
  static auto* slot =
      new std::shared_ptr<VNRRapidResponseRemoteConfig>(std::make_shared<SharedRemoteConfig>());
  return *slot;
}

bool IsDirectory(const std::string& path) {
  bool is_directory = false;
  return platform::FileManager::FileExists(path, &is_directory) && is_directory;
}

// Writes beside the target, then renames over it.
bool WriteAtomically(const std::string& path, const std::string& bytes) {
  static std::atomic<int> counter{0};
  const std::string temporary = absl::StrCat(path, ".", getpid(), "-", counter++, ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

absl::optional<std::map<std::string, std::string>> VNRParseRapidResponseDefaults(
    absl::string_view json) {
  const auto parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return absl::nullopt;
  std::map<std::string, std::string> defaults;
  for (const auto& member : parsed.items()) {
    if (member.value().is_string()) defaults[member.key()] = member.value().get<std::string>();
  }
  return defaults;
}

absl::optional<std::string> VNRDecodeRapidResponseValue(absl::string_view value) {
  // Standard alphabet only: URL-safe characters are not Base64 here.
  if (value.find_first_of("-_") != absl::string_view::npos) return absl::nullopt;
  std::string bytes;
  if (!absl::Base64Unescape(value, &bytes)) return absl::nullopt;
  return bytes;
}

VNRTranslateRapidResponse::VNRTranslateRapidResponse(const VNRTranslateLanguage& language,
                                                     bool toEnglish,
                                                     const std::shared_ptr<VNRContext>& context)
    : model_dictionary_url_(
          VNRTranslateModelLoader::modelDictionaryURLForLanguage(language, context)) {
  const std::string code = VNRTranslateInternalLanguageCodeForLanguage(language).value_or(language);
  language_pair_ = toEnglish ? absl::StrCat(code, "_en") : absl::StrCat("en_", code);
}

void VNRTranslateRapidResponse::setRemoteConfig(
    std::shared_ptr<VNRRapidResponseRemoteConfig> remoteConfig) {
  absl::MutexLock lock(&remote_config_mutex);
  RemoteConfigSlot() = std::move(remoteConfig);
}

std::shared_ptr<VNRRapidResponseRemoteConfig> VNRTranslateRapidResponse::remoteConfig() {
  absl::MutexLock lock(&remote_config_mutex);
  return RemoteConfigSlot();
}

void VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(bool enabled) {
  fetching_enabled = enabled;
}

bool VNRTranslateRapidResponse::isRapidResponseFetchingEnabled() { return fetching_enabled; }

std::string VNRTranslateRapidResponse::fileNameForKind(VNRTranslateRapidResponseKind kind) const {
  return absl::StrCat(NamesOf(kind).file_format, language_pair_, ".pb.bin");
}

std::string VNRTranslateRapidResponse::remoteConfigKeyForKind(
    VNRTranslateRapidResponseKind kind) const {
  return absl::StrCat(NamesOf(kind).key_prefix, language_pair_);
}

std::string VNRTranslateRapidResponse::pathURLForKind(VNRTranslateRapidResponseKind kind) const {
  return absl::StrCat(model_dictionary_url_, "/", fileNameForKind(kind));
}

bool VNRTranslateRapidResponse::updateRapidResponseFiles() {
  fetchRapidResponse();
  for (VNRTranslateRapidResponseKind kind : kKinds) {
    if (!updateRapidResponseFileForKind(kind)) return false;
  }
  return true;
}

bool VNRTranslateRapidResponse::updateRapidResponseFileForKind(
    VNRTranslateRapidResponseKind kind) {
  auto config = remoteConfig();
  if (config == nullptr) {
    VNRLog(VNRLogLevelWarning, 22020,
           absl::StrFormat("No remote configuration: rapid-response file %s was not updated.",
                           fileNameForKind(kind)));
    return false;
  }
  const std::string value = config->configValueForKey(remoteConfigKeyForKind(kind));
  const std::string path = pathURLForKind(kind);
  if (value.empty()) return VNRFileManager::removeItemIfExistsAtURL(path, nullptr);
  const auto bytes = VNRDecodeRapidResponseValue(value);
  if (!bytes.has_value()) {
    // The value itself is not printed: it is remote content.
    VNRLog(VNRLogLevelWarning, 22021,
           absl::StrFormat("Remote value of %s is not Base64; the rapid-response file is kept.",
                           remoteConfigKeyForKind(kind)));
    return true;
  }
  // A missing package directory means the package is not downloaded; making
  // it would make the language look available.
  if (!IsDirectory(model_dictionary_url_)) return false;
  return WriteAtomically(path, *bytes);
}

void VNRTranslateRapidResponse::updateDictSpec(
    translating::offline::service::DictSpec* dictSpec) const {
  for (VNRTranslateRapidResponseKind kind : kKinds) {
    const std::string path = pathURLForKind(kind);
    if (!VNRFileManager::isFileReachableAtURL(path)) continue;
    switch (kind) {
      case VNRTranslateRapidResponseKindNMT:
        dictSpec->set_nmt_rapid_response_path(path);
        break;
      case VNRTranslateRapidResponseKindFallbackToPB:
        dictSpec->set_fallback_to_pb_path(path);
        break;
      case VNRTranslateRapidResponseKindSTT:
        dictSpec->set_stt_rapid_response_path(path);
        break;
    }
  }
}

void VNRTranslateRapidResponse::fetchRapidResponse() {
  if (!isRapidResponseFetchingEnabled()) return;
  auto config = remoteConfig();
  if (config == nullptr) return;
  config->setDefaults(rapidResponseDefaults().value_or(std::map<std::string, std::string>()));
  config->fetchAndActivate();
}

absl::optional<std::map<std::string, std::string>>
VNRTranslateRapidResponse::rapidResponseDefaults() const {
  const std::string path =
      absl::StrCat(platform::BundleInfo::FrameworkResourceDirectory(), "/",
                   VNRTranslateModelProfileBundleName, "/", VNRRapidResponseDefaultsFileName);
  std::ifstream in(path, std::ios::binary);
  if (!in) return absl::nullopt;
  std::stringstream content;
  content << in.rdbuf();
  return VNRParseRapidResponseDefaults(content.str());
}

void VNRTranslateRapidResponse::setConfigDefaultBase64ValuesWithNmt(const std::string& nmt,
                                                                    const std::string& pbmt,
                                                                    const std::string& stt) {
  auto config = remoteConfig();
  if (config == nullptr) return;
  config->setDefaults({{remoteConfigKeyForKind(VNRTranslateRapidResponseKindNMT), nmt},
                       {remoteConfigKeyForKind(VNRTranslateRapidResponseKindFallbackToPB), pbmt},
                       {remoteConfigKeyForKind(VNRTranslateRapidResponseKindSTT), stt}});
}
