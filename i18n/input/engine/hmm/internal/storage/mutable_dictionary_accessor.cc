#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_accessor.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_iterators.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/mutable_dictionary_accessor_setting.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr char kDefaultUserDictionaryClassName[] = "DoubleTrieUserDictionary";
constexpr char kDefaultNegligibleTargetChars[] = " '";
// The key type of a value's own characters when typed tokens came with it.
constexpr int kTargetKeyTypeWithSource = 2;

// The version of the engine's version setting, or empty.
std::string GetDefaultAccessorVersion(const std::string& engine_id,
                                      const std::string& user_id,
                                      SettingManager* setting_manager) {
  if (setting_manager == nullptr) return "";
  refcount::reffed_ptr<TaggedRefcountedPtr<std::string>> setting(
      setting_manager->RefAndGetSetting(engine_id, user_id,
                                        proto::VERSION_SETTING));
  if (setting == nullptr || setting->get() == nullptr) return "";
  proto::VersionSetting version;
  if (!version.ParseFromString(*setting->get())) {
    LOG(ERROR) << "Failed to parse version setting for accessor: " << engine_id;
    return "";
  }
  return version.accessor_version();
}

// A model viewed as a user dictionary only when it is one: a scheme or
// setting may name any registered class.
UserDictionary* AsUserDictionary(DataModelInterface* model) {
  return dynamic_cast<UserDictionary*>(model);
}

// The count a key gets of `count`: its share, at least 1; 0 stays 0.
int KeyCount(const KeyGenerator::ScoredKey& key, int count) {
  if (count == 0) return 0;
  const double share = static_cast<double>(key.score) * count;
  if (!(share < std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return std::max(1, static_cast<int>(share));
}

std::vector<int> DefaultLanguageIds(const std::vector<std::string>& tokens) {
  return std::vector<int>(tokens.size(),
                          MutableDictionaryAccessor::kDefaultLanguageId);
}

}  // namespace

MutableDictionaryAccessor::MutableDictionaryAccessor(
    const std::string& engine_id, const std::string& user_id,
    const std::string& data_id, DataManager* data_manager,
    SettingManager* setting_manager)
    : engine_id_(engine_id),
      data_id_(data_id),
      data_manager_(data_manager),
      negligible_target_chars_(kDefaultNegligibleTargetChars) {
  absl::MutexLock lock(&mutex_);
  // The dictionary's own version when the settings know it.
  refcount::reffed_ptr<DictionaryHandle> model(
      data_manager_->RefAndGetDataModel(data_id));
  UserDictionary* const dictionary =
      model == nullptr ? nullptr : AsUserDictionary(model->get());
  std::string version;
  if (dictionary != nullptr) {
    absl::ReaderMutexLock dictionary_lock(dictionary->mutex());
    version = dictionary->GetVersion();
  }
  if (version.empty()) {
    version = GetDefaultAccessorVersion(engine_id, user_id, setting_manager);
    if (dictionary != nullptr) {
      absl::MutexLock dictionary_lock(dictionary->mutex());
      dictionary->SetVersion(version);
    }
  } else if (!setting_manager->IsSettingVersionEnrolled(
                 engine_id, user_id, version, proto::VERSION_SETTING)) {
    version.clear();
  }
  Initialize(user_id, version, setting_manager);
}

MutableDictionaryAccessor::MutableDictionaryAccessor(
    const std::string& engine_id, const std::string& user_id,
    DataManager* data_manager, SettingManager* setting_manager,
    const std::string& version)
    : owns_dictionary_(true),
      engine_id_(engine_id),
      data_manager_(data_manager) {
  absl::MutexLock lock(&mutex_);
  Initialize(user_id,
             version.empty() ? GetDefaultAccessorVersion(engine_id, user_id,
                                                         setting_manager)
                             : version,
             setting_manager);
}

MutableDictionaryAccessor::~MutableDictionaryAccessor() {
  absl::MutexLock lock(&mutex_);
  key_generator_.reset();
  token_expander_manager_.reset();
  ReleaseDictionaryHandle();
  token_dictionary_manager_.reset();
  setting_client_.reset();
}

void MutableDictionaryAccessor::Initialize(const std::string& user_id,
                                           const std::string& version,
                                           SettingManager* setting_manager) {
  version_ = version;
  setting_client_ = std::make_unique<SettingClient>(
      setting_manager, engine_id_, user_id, version,
      kMutableDictionaryAccessorSettingTypes,
      static_cast<int>(std::size(kMutableDictionaryAccessorSettingTypes)),
      this);
  const std::string versioned_engine_id =
      SettingManagerInterface::GetVersionedEngineID(engine_id_, version);
  token_dictionary_manager_ = std::make_unique<TokenDictionaryManager>(
      data_manager_, setting_manager, versioned_engine_id, user_id,
      /*forward_order=*/false);
  token_expander_manager_ = std::make_unique<TokenExpanderManager>(
      data_manager_, setting_manager, versioned_engine_id, user_id);
  InternalRefreshData();
}

UserDictionary* MutableDictionaryAccessor::dictionary() const {
  return user_dictionary_;
}

void MutableDictionaryAccessor::InternalRefreshData() {
  token_dictionary_manager_->RefreshData();
  token_expander_manager_->RefreshData();
  setting_client_->RefreshSetting();
  RefreshMutableDictionaryIfObsoleted();
  ready_ = token_dictionary_manager_ != nullptr && dictionary() != nullptr;
  if (!ready_) {
    key_generator_.reset();
    return;
  }
  if (key_generator_ != nullptr) {
    key_generator_->RefreshData(token_dictionary_manager_.get(),
                                token_expander_manager_.get());
    return;
  }
  key_generator_ = std::make_unique<KeyGenerator>(
      token_dictionary_manager_.get(), token_expander_manager_.get(),
      negligible_target_chars_);
  key_generator_->SetNegligibleTargetChars(negligible_target_chars_);
  key_generator_->set_skip_reverse_initial_expansion(
      skip_reverse_initial_expansion_);
}

void MutableDictionaryAccessor::RefreshMutableDictionaryIfObsoleted() {
  if (owns_dictionary_) {
    if (dictionary_handle_ == nullptr) InternalNewEmptyDictionary();
  } else if (dictionary_handle_ == nullptr ||
             dictionary_handle_->IsObsolete()) {
    ReloadMutableDictionary(data_id_);
  }
}

void MutableDictionaryAccessor::ReloadMutableDictionary(
    const std::string& data_id) {
  ReleaseDictionaryHandle();
  DictionaryHandle* const handle = data_manager_->RefAndGetDataModel(data_id);
  if (handle == nullptr) return;
  UserDictionary* const dictionary = AsUserDictionary(handle->get());
  if (dictionary == nullptr) {
    if (handle->get() != nullptr) {
      LOG(ERROR) << "The data model of data id \"" << data_id
                 << "\" is not a user dictionary.";
    }
    handle->DecRef();
    return;
  }
  dictionary_handle_ = handle;
  user_dictionary_ = dictionary;
  RefreshDictionaryProperties();
}

void MutableDictionaryAccessor::ReleaseDictionaryHandle() {
  if (dictionary_handle_ != nullptr) dictionary_handle_->DecRef();
  dictionary_handle_ = nullptr;
  user_dictionary_ = nullptr;
}

void MutableDictionaryAccessor::HoldPrivateDictionary(
    std::unique_ptr<UserDictionary> dictionary) {
  ReleaseDictionaryHandle();
  user_dictionary_ = dictionary.get();
  dictionary_handle_ = new DictionaryHandle(dictionary.release());
}

void MutableDictionaryAccessor::RefreshDictionaryProperties() {
  if (UserDictionary* const dictionary = this->dictionary()) {
    MemoryChunk payload;
    bool read = false;
    {
      absl::ReaderMutexLock dictionary_lock(dictionary->mutex());
      read = dictionary->GetPropertyPayload(&payload);
    }
    internal::proto::DictionaryPropertyProto stored;
    if (read && payload.GetSize() > 0 &&
        dictionary_utils::ParseDictionaryPropertyFromMemoryChunk(payload,
                                                                 &stored)) {
      property_ = stored;
      return;
    }
  }
  property_ = GetPropertyFromSetting();
}

internal::proto::DictionaryPropertyProto
MutableDictionaryAccessor::GetPropertyFromSetting() {
  setting_client_->RefreshSetting();
  internal::proto::DictionaryPropertyProto property;
  const std::string* const text =
      setting_client_->GetSetting(proto::MUTABLE_DICTIONARY_ACCESSOR_SETTING);
  proto::MutableDictionaryAccessorSetting setting;
  if (text != nullptr && setting.ParseFromString(*text)) {
    property.set_token_string_reversed(setting.token_string_reversed());
  }
  return property;
}

std::string MutableDictionaryAccessor::GetUserDictionaryClassNameFromSetting() {
  setting_client_->RefreshSetting();
  const std::string* const text =
      setting_client_->GetSetting(proto::MUTABLE_DICTIONARY_ACCESSOR_SETTING);
  proto::MutableDictionaryAccessorSetting setting;
  if (text == nullptr || !setting.ParseFromString(*text)) {
    return kDefaultUserDictionaryClassName;
  }
  return setting.user_dictionary_class_name();
}

bool MutableDictionaryAccessor::InternalNewEmptyDictionary() {
  std::unique_ptr<DataModelInterface> model;
  if (const UserDictionary* const held = dictionary()) {
    model.reset(storage_utils::DataModelFactory::CreateByTypeName(
        held->GetClassName()));
  }
  if (model == nullptr) {
    model.reset(storage_utils::DataModelFactory::CreateByTypeName(
        GetUserDictionaryClassNameFromSetting()));
  }
  // A class that is not a user dictionary counts as none.
  std::unique_ptr<UserDictionary> fresh;
  if (UserDictionary* const typed = AsUserDictionary(model.get())) {
    model.release();
    fresh.reset(typed);
  }
  proto::LoadOption option;
  option.set_token_category(token_dictionary_manager_->GetCategory());
  option.set_use_payload_encoder(true);
  if (fresh == nullptr || !fresh->Initialize(option)) return false;
  const internal::proto::DictionaryPropertyProto property =
      GetPropertyFromSetting();
  MemoryChunk chunk;
  if (!dictionary_utils::SerializeDictionaryPropertyToMemoryChunk(property,
                                                                  &chunk)) {
    LOG(ERROR) << "Failed to set property chunk for new dictionary.";
    return false;
  }
  fresh->SetPropertyPayload(chunk);
  fresh->SetVersion(version_);
  property_ = property;
  HoldPrivateDictionary(std::move(fresh));
  owns_dictionary_ = true;
  return true;
}

std::unique_ptr<UserDictionary>
MutableDictionaryAccessor::CopyMutableDictionary() const {
  UserDictionary* const dictionary = this->dictionary();
  if (!ready_ || dictionary == nullptr) return nullptr;
  MemoryChunk chunk;
  bool persisted = false;
  {
    absl::ReaderMutexLock dictionary_lock(dictionary->mutex());
    MemoryChunkStoragePersister persister(&chunk);
    persisted = dictionary->Persist(&persister);
  }
  if (!persisted) return nullptr;
  std::unique_ptr<DataModelInterface> model(
      storage_utils::DataModelFactory::CreateByTypeName(
          dictionary->GetClassName()));
  std::unique_ptr<UserDictionary> copy;
  if (UserDictionary* const typed = AsUserDictionary(model.get())) {
    model.release();
    copy.reset(typed);
  }
  if (copy == nullptr || !copy->LoadFromMemoryChunk(chunk, "").ok()) {
    return nullptr;
  }
  return copy;
}

bool MutableDictionaryAccessor::AdmitsValue(const std::string& value) const {
  if (!ready_) return false;
  return max_value_length_ == 0 ||
         value.size() < static_cast<size_t>(std::max(max_value_length_, 0));
}

std::string MutableDictionaryAccessor::KeyString(
    const KeyGenerator::ScoredKey& key) const {
  std::string encoded;
  token_coding_utils::EncodeReversedTokenValuesToKeyString(
      key.tokens, property_.token_string_reversed(), &encoded);
  return encoded;
}

std::string MutableDictionaryAccessor::TargetKey(
    const std::string& value) const {
  std::vector<TokenValue> tokens;
  // A character without a token is left out of the key, not refused.
  key_generator_->StripAndConvertToReversedTokens(value, /*strip=*/false,
                                                  &tokens);
  std::string encoded;
  token_coding_utils::EncodeReversedTokenValuesToKeyString(
      tokens, property_.token_string_reversed(), &encoded);
  return encoded;
}

bool MutableDictionaryAccessor::InsertKeysLocked(
    const std::vector<KeyGenerator::ScoredKey>& keys, const std::string& value,
    int count, bool modified) {
  bool inserted = false;
  for (const KeyGenerator::ScoredKey& key : keys) {
    inserted |= user_dictionary_->InsertOrUpdate(
        KeyString(key), value, KeyCount(key, count), modified,
        key.all_full_tokens, /*target_key=*/false, key.key_type);
  }
  return inserted;
}

void MutableDictionaryAccessor::RefreshData() {
  absl::MutexLock lock(&mutex_);
  InternalRefreshData();
}

void MutableDictionaryAccessor::ResetUser(const std::string& user_id,
                                          const std::string& data_id) {
  absl::MutexLock lock(&mutex_);
  setting_client_->ResetUserId(user_id);
  token_dictionary_manager_->ResetUserId(user_id);
  token_expander_manager_->ResetUserId(user_id);
  data_id_ = data_id;
  owns_dictionary_ = false;
  ReloadMutableDictionary(data_id_);
  InternalRefreshData();
}

bool MutableDictionaryAccessor::InsertOrUpdate(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids, const std::string& value, int count,
    bool modified, bool whole_value) {
  absl::MutexLock lock(&mutex_);
  if (!AdmitsValue(value)) return false;
  const std::vector<KeyGenerator::ScoredKey> keys =
      key_generator_->GenerateForInitialKey(source_tokens, language_ids, value,
                                            whole_value);
  const std::string target_key = add_target_key_ ? TargetKey(value) : "";
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  const bool keys_inserted = InsertKeysLocked(keys, value, count, modified);
  bool target_inserted = false;
  if (add_target_key_) {
    target_inserted = user_dictionary_->InsertOrUpdate(
        target_key, value, count, modified, /*all_full_tokens=*/false,
        /*target_key=*/true,
        source_tokens.empty() ? 0 : kTargetKeyTypeWithSource);
  }
  return source_tokens.empty() ? target_inserted : keys_inserted;
}

bool MutableDictionaryAccessor::InsertOrUpdate(
    const std::vector<std::string>& source_tokens, const std::string& value,
    int count, bool modified) {
  return InsertOrUpdate(source_tokens, DefaultLanguageIds(source_tokens), value,
                        count, modified, /*whole_value=*/true);
}

bool MutableDictionaryAccessor::InsertOrUpdate(const std::string& value,
                                               int count, bool modified) {
  if (count < 0) return false;
  absl::MutexLock lock(&mutex_);
  if (!AdmitsValue(value)) return false;
  const std::vector<KeyGenerator::ScoredKey> keys =
      key_generator_->GenerateForValue(value);
  const std::string target_key = add_target_key_ ? TargetKey(value) : "";
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  const bool inserted = InsertKeysLocked(keys, value, count, modified);
  if (add_target_key_) {
    user_dictionary_->InsertOrUpdate(target_key, value, count, modified,
                                     /*all_full_tokens=*/false,
                                     /*target_key=*/true,
                                     kTargetKeyTypeWithSource);
  }
  return inserted;
}

bool MutableDictionaryAccessor::AddCount(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids, const std::string& value, int count,
    bool whole_value) {
  if (count < 0) return false;
  absl::MutexLock lock(&mutex_);
  if (!AdmitsValue(value)) return false;
  if (count == 0) return true;
  const std::vector<KeyGenerator::ScoredKey> keys =
      key_generator_->GenerateForInitialKey(source_tokens, language_ids, value,
                                            whole_value);
  const std::string target_key = add_target_key_ ? TargetKey(value) : "";
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  bool keys_counted = false;
  for (const KeyGenerator::ScoredKey& key : keys) {
    keys_counted = user_dictionary_->AddCount(
        KeyString(key), value, KeyCount(key, count), key.all_full_tokens,
        /*target_key=*/false, key.key_type);
    if (!keys_counted) break;
  }
  bool target_counted = false;
  if (add_target_key_) {
    target_counted = user_dictionary_->AddCount(
        target_key, value, count, /*all_full_tokens=*/false,
        /*target_key=*/true,
        source_tokens.empty() ? 0 : kTargetKeyTypeWithSource);
  }
  return source_tokens.empty() ? target_counted : keys_counted;
}

bool MutableDictionaryAccessor::AddCount(
    const std::vector<std::string>& source_tokens, const std::string& value,
    int count) {
  return AddCount(source_tokens, DefaultLanguageIds(source_tokens), value,
                  count, /*whole_value=*/true);
}

bool MutableDictionaryAccessor::DecreaseCount(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids, const std::string& value, int count) {
  if (count < 0) return false;
  absl::MutexLock lock(&mutex_);
  if (!AdmitsValue(value)) return false;
  if (count == 0) return true;
  const std::vector<KeyGenerator::ScoredKey> keys =
      key_generator_->GenerateForInitialKey(source_tokens, language_ids, value,
                                            /*whole_value=*/true);
  const std::string target_key = add_target_key_ ? TargetKey(value) : "";
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  bool keys_decreased = !source_tokens.empty();
  for (const KeyGenerator::ScoredKey& key : keys) {
    if (!user_dictionary_->DecreaseCount(
            KeyString(key), value, KeyCount(key, count), key.all_full_tokens,
            /*target_key=*/false, key.key_type)) {
      keys_decreased = false;
      break;
    }
  }
  bool target_decreased = false;
  if (add_target_key_) {
    target_decreased = user_dictionary_->DecreaseCount(
        target_key, value, count, /*all_full_tokens=*/false,
        /*target_key=*/true,
        source_tokens.empty() ? 0 : kTargetKeyTypeWithSource);
  }
  return source_tokens.empty() ? target_decreased : keys_decreased;
}

bool MutableDictionaryAccessor::DecreaseCount(
    const std::vector<std::string>& source_tokens, const std::string& value,
    int count) {
  return DecreaseCount(source_tokens, DefaultLanguageIds(source_tokens), value,
                       count);
}

bool MutableDictionaryAccessor::MarkAsUnmodifiedLocked(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids, const std::string& value,
    const int* expected_count) {
  if (!AdmitsValue(value)) return false;
  std::string key;
  if (!source_tokens.empty()) {
    const std::vector<KeyGenerator::ScoredKey> keys =
        key_generator_->GenerateWithoutExpansion(source_tokens, language_ids);
    if (keys.size() != 1) return false;
    key = KeyString(keys[0]);
  } else if (add_target_key_) {
    key = TargetKey(value);
  } else {
    return false;
  }
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  return expected_count == nullptr
             ? user_dictionary_->MarkAsUnmodified(key, value)
             : user_dictionary_->MarkAsUnmodified(key, value, *expected_count);
}

bool MutableDictionaryAccessor::MarkAsUnmodified(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids, const std::string& value) {
  absl::MutexLock lock(&mutex_);
  return MarkAsUnmodifiedLocked(source_tokens, language_ids, value, nullptr);
}

bool MutableDictionaryAccessor::MarkAsUnmodified(
    const std::vector<std::string>& source_tokens, const std::string& value) {
  return MarkAsUnmodified(source_tokens, DefaultLanguageIds(source_tokens),
                          value);
}

bool MutableDictionaryAccessor::MarkAsUnmodified(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids, const std::string& value,
    int expected_count) {
  absl::MutexLock lock(&mutex_);
  return MarkAsUnmodifiedLocked(source_tokens, language_ids, value,
                                &expected_count);
}

bool MutableDictionaryAccessor::MarkAsUnmodified(
    const std::vector<std::string>& source_tokens, const std::string& value,
    int expected_count) {
  return MarkAsUnmodified(source_tokens, DefaultLanguageIds(source_tokens),
                          value, expected_count);
}

bool MutableDictionaryAccessor::RemoveLocked(const std::string& value) {
  if (!AdmitsValue(value)) return false;
  std::vector<std::string> keys;
  {
    absl::ReaderMutexLock dictionary_lock(user_dictionary_->mutex());
    DictionaryInterface::Iterator* const iterator =
        user_dictionary_->GetTraverseByEntryValueIterator(
            DictionaryInterface::kExactMatch);
    if (iterator == nullptr) return false;
    if (iterator->Push(value)) {
      for (; !iterator->Done(); iterator->Next()) {
        std::string key;
        if (iterator->GetKey(&key)) keys.push_back(std::move(key));
      }
    }
    iterator->Destroy();
  }
  if (keys.empty()) return false;
  // Entries another accessor adds in between keep their keys.
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  for (const std::string& key : keys) user_dictionary_->Remove(key, value);
  return true;
}

bool MutableDictionaryAccessor::Remove(const std::string& value) {
  absl::MutexLock lock(&mutex_);
  return RemoveLocked(value);
}

bool MutableDictionaryAccessor::Remove(
    const std::vector<std::string>& source_tokens,
    const std::vector<int>& language_ids, const std::string& value) {
  absl::MutexLock lock(&mutex_);
  if (!AdmitsValue(value)) return false;
  if (source_tokens.empty()) return RemoveLocked(value);
  const std::vector<KeyGenerator::ScoredKey> typed_keys =
      key_generator_->GenerateWithoutExpansion(source_tokens, language_ids);
  const std::vector<KeyGenerator::ScoredKey> expanded_keys =
      key_generator_->GenerateForInitialKey(source_tokens, language_ids, value,
                                            /*whole_value=*/true);
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  bool removed = !typed_keys.empty();
  for (const KeyGenerator::ScoredKey& key : typed_keys) {
    removed &= user_dictionary_->Remove(KeyString(key), value);
  }
  for (const KeyGenerator::ScoredKey& key : expanded_keys) {
    user_dictionary_->Remove(KeyString(key), value);
  }
  return removed;
}

bool MutableDictionaryAccessor::Remove(
    const std::vector<std::string>& source_tokens, const std::string& value) {
  return Remove(source_tokens, DefaultLanguageIds(source_tokens), value);
}

bool MutableDictionaryAccessor::GetMutableDictionaryEntry(
    const UserDictionary::TraverseIterator& iterator,
    MutableDictionaryEntry* entry) const {
  std::string key;
  bool target_key = false;
  if (!iterator.GetData(&key, &entry->value, &entry->count, &entry->modified,
                        &entry->all_full_tokens, &target_key,
                        &entry->key_type)) {
    return false;
  }
  if (target_key) return true;
  return token_coding_utils::DecodeTokensFromKeyString(
      token_dictionary_manager_.get(), key, property_.token_string_reversed(),
      &entry->source_tokens, &entry->language_ids);
}

bool MutableDictionaryAccessor::Export(
    unsigned int filter, std::vector<MutableDictionaryEntry>* entries) const {
  if (entries == nullptr) return false;
  absl::ReaderMutexLock lock(&mutex_);
  if (!ready_) return false;
  absl::ReaderMutexLock dictionary_lock(user_dictionary_->mutex());
  UserDictionary::TraverseIterator* const iterator =
      user_dictionary_->Traverse();
  if (iterator == nullptr) return false;
  bool seen = false;
  bool read = false;
  for (; !iterator->Done(); iterator->Next()) {
    seen = true;
    MutableDictionaryEntry entry;
    if (!GetMutableDictionaryEntry(*iterator, &entry)) continue;
    read = true;
    if (((filter & kExportModifiedOnly) != 0 && !entry.modified) ||
        ((filter & kExportFullTokensOnly) != 0 && !entry.all_full_tokens) ||
        ((filter & kExportWithoutWeakKeys) != 0 && entry.key_type == 2)) {
      continue;
    }
    entries->push_back(std::move(entry));
  }
  iterator->Destroy();
  return !seen || read;
}

bool MutableDictionaryAccessor::Persist(
    StoragePersisterInterface* persister) const {
  if (persister == nullptr) return false;
  absl::ReaderMutexLock lock(&mutex_);
  if (!ready_) return false;
  absl::ReaderMutexLock dictionary_lock(user_dictionary_->mutex());
  return user_dictionary_->Persist(persister);
}

bool MutableDictionaryAccessor::Compact(unsigned long max_size) {
  absl::MutexLock lock(&mutex_);
  if (!ready_) return false;
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  return user_dictionary_->Compact(max_size);
}

size_t MutableDictionaryAccessor::GetDictionarySize() const {
  absl::ReaderMutexLock lock(&mutex_);
  if (!ready_) return 0;
  absl::ReaderMutexLock dictionary_lock(user_dictionary_->mutex());
  return user_dictionary_->Size();
}

size_t MutableDictionaryAccessor::GetDictionaryCount() const {
  absl::ReaderMutexLock lock(&mutex_);
  if (!ready_) return 0;
  absl::ReaderMutexLock dictionary_lock(user_dictionary_->mutex());
  return user_dictionary_->GetDictionaryCount();
}

uint64_t MutableDictionaryAccessor::GetLastSyncTime() const {
  absl::ReaderMutexLock lock(&mutex_);
  if (!ready_) return 0;
  absl::ReaderMutexLock dictionary_lock(user_dictionary_->mutex());
  return user_dictionary_->GetLastSyncTime();
}

void MutableDictionaryAccessor::SetLastSyncTime(uint64_t time) {
  absl::MutexLock lock(&mutex_);
  if (!ready_) return;
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  user_dictionary_->SetLastSyncTime(time);
}

bool MutableDictionaryAccessor::Clear() {
  absl::MutexLock lock(&mutex_);
  if (!ready_) return false;
  absl::MutexLock dictionary_lock(user_dictionary_->mutex());
  if (!user_dictionary_->Clear()) return false;
  user_dictionary_->SetVersion(version_);
  return true;
}

bool MutableDictionaryAccessor::DuplicateDictionary() {
  absl::MutexLock lock(&mutex_);
  std::unique_ptr<UserDictionary> copy = CopyMutableDictionary();
  if (copy == nullptr) {
    ready_ = false;
    return false;
  }
  HoldPrivateDictionary(std::move(copy));
  RefreshDictionaryProperties();
  owns_dictionary_ = true;
  return true;
}

bool MutableDictionaryAccessor::NewEmptyDictionary() {
  // The setting client is refreshed under the lock: its refresh may call
  // OnSettingChanged, which rewrites fields other operations read.
  absl::MutexLock lock(&mutex_);
  setting_client_->RefreshSetting();
  if (!InternalNewEmptyDictionary()) return false;
  InternalRefreshData();
  return true;
}

std::string MutableDictionaryAccessor::GetSettingVersion() { return version_; }

void MutableDictionaryAccessor::OnSettingChanged(proto::SettingType /*type*/,
                                                 const std::string& setting) {
  mutex_.AssertHeld();
  proto::MutableDictionaryAccessorSetting parsed;
  if (!parsed.ParseFromString(setting)) return;
  negligible_target_chars_ = parsed.negligible_target_chars();
  skip_reverse_initial_expansion_ = parsed.disable_key_expansion();
  if (key_generator_ != nullptr) {
    key_generator_->SetNegligibleTargetChars(negligible_target_chars_);
    key_generator_->set_skip_reverse_initial_expansion(
        skip_reverse_initial_expansion_);
  }
  add_target_key_ = parsed.index_by_target_token_key();
  max_value_length_ = parsed.max_value_length();
  RefreshDictionaryProperties();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
