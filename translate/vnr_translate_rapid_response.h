// Keeps one language direction's three override-rule files (rapid
// response) inside the language's package directory in step with remote
// configuration, and names them in the package description handed to the
// engine.
#ifndef TRANSLATE_VNR_TRANSLATE_RAPID_RESPONSE_H_
#define TRANSLATE_VNR_TRANSLATE_RAPID_RESPONSE_H_

#include <map>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translate/vnr_translate_language.h"

class VNRContext;
namespace translating {
namespace offline {
namespace service {
class DictSpec;
}  // namespace service
}  // namespace offline
}  // namespace translating

enum VNRTranslateRapidResponseKind {
  VNRTranslateRapidResponseKindNMT = 0,
  VNRTranslateRapidResponseKindFallbackToPB = 1,
  VNRTranslateRapidResponseKindSTT = 2,
};

inline constexpr char VNRRapidResponseDefaultsFileName[] =
    "generated_rapid_response_client_defaults.json";

// What the keeper needs of remote configuration. By default the keeper uses
// the process's shared VNRRemoteConfig; setRemoteConfig replaces it.
class VNRRapidResponseRemoteConfig {
 public:
  virtual ~VNRRapidResponseRemoteConfig() = default;
  virtual void setDefaults(const std::map<std::string, std::string>& defaults) = 0;
  // Returns at once; the fetched values become active later.
  virtual void fetchAndActivate() = 0;
  // The active value, else the default, else "".
  virtual std::string configValueForKey(const std::string& key) = 0;
};

// The members of a defaults resource (remote-configuration keys to Base64
// texts); none when the text is not a JSON object. Members that are not
// texts are skipped.
absl::optional<std::map<std::string, std::string>> VNRParseRapidResponseDefaults(
    absl::string_view json);
// The bytes of a standard Base64 value; none when it is not valid Base64.
absl::optional<std::string> VNRDecodeRapidResponseValue(absl::string_view value);

class VNRTranslateRapidResponse {
 public:
  VNRTranslateRapidResponse(const VNRTranslateLanguage& language, bool toEnglish,
                            const std::shared_ptr<VNRContext>& context);

  // Null unregisters.
  static void setRemoteConfig(std::shared_ptr<VNRRapidResponseRemoteConfig> remoteConfig);
  static std::shared_ptr<VNRRapidResponseRemoteConfig> remoteConfig();
  static void setRapidResponseFetchingEnabled(bool enabled);
  static bool isRapidResponseFetchingEnabled();

  const std::string& modelDictionaryURL() const { return model_dictionary_url_; }
  // "de_en" into English, "en_de" out of it (engine codes: "en_iw").
  const std::string& languagePair() const { return language_pair_; }

  std::string fileNameForKind(VNRTranslateRapidResponseKind kind) const;
  std::string remoteConfigKeyForKind(VNRTranslateRapidResponseKind kind) const;
  std::string pathURLForKind(VNRTranslateRapidResponseKind kind) const;

  // Starts a fetch, then updates kinds 0, 1, 2, stopping at the first
  // failure; true when all three were updated.
  bool updateRapidResponseFiles();
  // Writes the decoded value (atomically) or removes the file for an empty
  // one. Writes only into an existing package directory: with it missing a
  // non-empty value fails and creates nothing. A value that is not Base64
  // writes nothing and counts as updated.
  bool updateRapidResponseFileForKind(VNRTranslateRapidResponseKind kind);
  // Names each present file in its field (9, 8, 10).
  void updateDictSpec(translating::offline::service::DictSpec* dictSpec) const;
  void fetchRapidResponse();
  absl::optional<std::map<std::string, std::string>> rapidResponseDefaults() const;
  void setConfigDefaultBase64ValuesWithNmt(const std::string& nmt, const std::string& pbmt,
                                           const std::string& stt);

 private:
  std::string model_dictionary_url_;
  std::string language_pair_;
};

#endif  // TRANSLATE_VNR_TRANSLATE_RAPID_RESPONSE_H_
