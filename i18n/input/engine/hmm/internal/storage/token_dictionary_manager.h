// The merged token dictionary of an input engine: the token dictionaries
// one setting lists, fetched from the data manager and kept ordered by
// (category, language). Per-token operations go to the dictionary that owns
// the token; the depth-first iterator gathers the matches of every
// dictionary at the current query position, the breadth-first iterator
// walks the dictionaries' breadth-first iterators one after another behind
// one status-id space (sub-iterator index in bits 48-63). Both iterators
// hold a reference to each dictionary they read, so they stay valid across
// a reload. Reloads when its setting changes or the data manager replaced
// one of its dictionaries.
//
// Takes no lock: its owner calls it from one thread at a time.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_MANAGER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_MANAGER_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/node_hash_map.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/setting_client.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// The setting types the two kinds of manager subscribe to.
extern const proto::SettingType kTokenDictionaryManagerDataSettingTypes[1];
extern const proto::SettingType
    kTokenDictionaryManagerForwardOrderDataSettingTypes[1];

class TokenDictionaryManager : public SettingDelegate,
                               public TokenDictionaryInterface {
 public:
  using DictionaryPtr =
      ReffedBasePtr<TaggedRefcountedPtr<DataModelInterface>,
                    TokenDictionaryInterface>;
  using DictionaryMap = std::map<std::pair<int, int>, DictionaryPtr>;

  // Neither manager is owned. Subscribes to FORWARD_TOKEN_DICTIONARY_DATA_
  // SETTING when `forward_order`, else TOKEN_DICTIONARY_DATA_SETTING; loads
  // nothing before the first RefreshData.
  TokenDictionaryManager(DataManager* data_manager,
                         SettingManager* setting_manager,
                         const std::string& engine_id,
                         const std::string& user_id, bool forward_order);
  TokenDictionaryManager(const TokenDictionaryManager&) = delete;
  TokenDictionaryManager& operator=(const TokenDictionaryManager&) = delete;
  ~TokenDictionaryManager() override;

  // Reloads from the setting, whatever its type.
  void OnSettingChanged(proto::SettingType type,
                        const std::string& setting) override;
  // Rebuilds the manager from a serialized TokenDictionaryDataSetting.
  void ReloadTokenDictionaryData(const std::string& setting);

  std::string GetClassName() const override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  int32_t GetCategory() const override { return category_; }
  int32_t GetLanguage() const override { return language_; }
  bool IsTokenStringReversed() const override {
    return token_string_reversed_;
  }
  TokenDictionaryIterator* GetIterator() const override;
  // Applies the setting's per-dictionary options; the form with options is
  // the interface's (none).
  TokenDictionaryBFSIterator* GetBFSIterator() const override;
  using TokenDictionaryInterface::GetBFSIterator;
  bool UpdateEncodedString(TokenValue* value) const override;
  bool GetToken(const TokenValue& value, std::string* token) const override;
  // False for category -1 or -2; otherwise offers the rest of the key to
  // each dictionary of the category, pass after pass while one of them
  // advances `*position`.
  bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens,
      std::vector<int>* languages) const override;

  // The dictionary that owns the token, or null: for code-point tokens
  // (bit 24 or 28) the first of its category, else the one of exactly its
  // category and language.
  const TokenDictionaryInterface* GetTokenDictionary(
      const TokenValue& value) const;
  // The dictionaries' metadata messages, in dictionary order.
  std::vector<const proto::TokenDictionaryMetaData*>
  GetTokenDictionaryMetaDatas() const;
  // Drops every dictionary; category, language and the reversed flag stay.
  void ReleaseTokenDictionaries();
  // True when the setting changed or an obsolete dictionary was reloaded.
  bool RefreshData();
  bool RefreshTokenDictionaryDataIfObsoleted();
  bool ResetUserId(const std::string& user_id);

  const DictionaryMap& dictionaries() const { return dictionaries_; }

 private:
  proto::SettingType setting_type() const;

  const std::string engine_id_;
  std::string user_id_;
  const bool forward_order_;
  DataManager* const data_manager_;
  SettingClient setting_client_;
  int32_t category_ = kNoTokenCategory;
  int32_t language_ = kAnyLanguage;
  bool token_string_reversed_ = true;
  DictionaryMap dictionaries_;
  // Holds no references: keys are dictionaries of the map.
  absl::node_hash_map<const TokenDictionaryInterface*,
                      DictionaryIteratorOptions>
      iterator_options_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICTIONARY_MANAGER_H_
