#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"

#include <string>
#include <utility>

#include "absl/log/log.h"
#include "google/protobuf/message_lite.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// One setting of a scheme: its type and its message when the scheme has it.
struct SchemeSetting {
  proto::SettingType type;
  const google::protobuf::MessageLite* (*message)(const proto::SettingScheme&);
};

#define LW_SCHEME_SETTING(type, field)                                 \
  SchemeSetting {                                                      \
    proto::type, [](const proto::SettingScheme& scheme)                \
                     -> const google::protobuf::MessageLite* {         \
      return scheme.has_##field() ? &scheme.field() : nullptr;         \
    }                                                                  \
  }

// Every field of the scheme but field 1, which is not a setting.
const SchemeSetting kSchemeSettings[] = {
    LW_SCHEME_SETTING(TOKEN_DICTIONARY_DATA_SETTING,
                      token_dictionary_data_setting),
    LW_SCHEME_SETTING(TOKEN_EXPANDER_DATA_SETTING, token_expander_data_setting),
    LW_SCHEME_SETTING(DECODING_DICTIONARY_DATA_SETTING,
                      decoding_dictionary_data_setting),
    LW_SCHEME_SETTING(PREDICTION_DICTIONARY_DATA_SETTING,
                      prediction_dictionary_data_setting),
    LW_SCHEME_SETTING(LANGUAGE_MODEL_DATA_SETTING, language_model_data_setting),
    LW_SCHEME_SETTING(CONTEXT_MODEL_SETTING, context_model_setting),
    LW_SCHEME_SETTING(ZEVOZARA_DATA_SETTING, zevozara_data_setting),
    LW_SCHEME_SETTING(PHONETIC_MAPPINGS_SETTING, phonetic_mappings_setting),
    LW_SCHEME_SETTING(DECODER_SETTING, decoder_setting),
    LW_SCHEME_SETTING(PREDICTION_LANGUAGE_MODEL_DATA_SETTING,
                      prediction_language_model_data_setting),
    LW_SCHEME_SETTING(GENERATION_MODEL_SETTING, generation_model_setting),
    LW_SCHEME_SETTING(MUTABLE_DICTIONARY_ACCESSOR_SETTING,
                      mutable_dictionary_accessor_setting),
    LW_SCHEME_SETTING(FORWARD_TOKEN_DICTIONARY_DATA_SETTING,
                      forward_token_dictionary_data_setting),
    LW_SCHEME_SETTING(GESTURE_DECODER_SETTING, gesture_decoder_setting),
    LW_SCHEME_SETTING(EMOJI_DICTIONARY_DATA_SETTING,
                      emoji_dictionary_data_setting),
    LW_SCHEME_SETTING(PREDICTION_LSTM_MODEL_DATA_SETTING,
                      lstm_prediction_setting),
    LW_SCHEME_SETTING(GESTURE_LSTM_MODEL_DATA_SETTING, gesture_lstm_setting),
    LW_SCHEME_SETTING(KEYBOARD_LAYOUT_SETTING, keyboard_layout_setting),
    LW_SCHEME_SETTING(TOUCH_SPATIAL_DECODER_SETTING,
                      touch_spatial_decoder_setting),
    LW_SCHEME_SETTING(STRING_INPUT_LSTM_MODEL_DATA_SETTING,
                      string_input_lstm_setting),
    LW_SCHEME_SETTING(SEQ2SEQ_INPUT_DECODER_SETTING,
                      seq2seq_input_decoder_setting),
    LW_SCHEME_SETTING(BLACKLIST_DATA_SETTING, blacklist_data_setting),
    LW_SCHEME_SETTING(VERSION_SETTING, version_setting),
    LW_SCHEME_SETTING(TOKEN_LANGUAGE_MODEL_DATA_SETTING,
                      token_language_model_data_setting),
    LW_SCHEME_SETTING(RERANK_LSTM_MODEL_DATA_SETTING, lstm_rerank_setting),
    LW_SCHEME_SETTING(ANNOTATION_DICTIONARY_DATA_SETTING,
                      annotation_dictionary_data_setting),
    LW_SCHEME_SETTING(PREDICTION_NGRAM_MODEL_DATA_SETTING,
                      prediction_ngram_model_data_setting),
};

#undef LW_SCHEME_SETTING

}  // namespace

SettingManager::~SettingManager() {
  absl::MutexLock lock(&mutex_);
  engine::storage_utils::STLReleaseContainerPairSecondRefcountedPointers(
      &settings_);
}

void SettingManager::StoreSettingLocked(SettingKey key,
                                        const std::string& setting) {
  TaggedRefcountedPtr<std::string>*& slot = settings_[std::move(key)];
  if (slot != nullptr) {
    slot->set_tag(TaggedRefcountedPtr<std::string>::kObsolete);
    slot->DecRef();
  }
  slot = new TaggedRefcountedPtr<std::string>(new std::string(setting));
}

void SettingManager::RemoveSettingLocked(const SettingKey& key) {
  const auto found = settings_.find(key);
  if (found == settings_.end()) return;
  found->second->set_tag(TaggedRefcountedPtr<std::string>::kObsolete);
  found->second->DecRef();
  settings_.erase(found);
}

bool SettingManager::EnrollSetting(const std::string& engine_id,
                                   const std::string& user_id, int type,
                                   const std::string& setting) {
  if (type == proto::UNKNOWN_SETTING_TYPE) return false;
  absl::MutexLock lock(&mutex_);
  StoreSettingLocked({engine_id, user_id, type}, setting);
  return true;
}

void SettingManager::ApplySchemeLocked(const std::string& versioned_engine_id,
                                       const std::string& user_id,
                                       const proto::SettingScheme& scheme) {
  for (const SchemeSetting& setting : kSchemeSettings) {
    SettingKey key{versioned_engine_id, user_id, setting.type};
    const google::protobuf::MessageLite* const message =
        setting.message(scheme);
    if (message != nullptr) {
      StoreSettingLocked(std::move(key), message->SerializeAsString());
    } else {
      RemoveSettingLocked(key);
    }
  }
}

bool SettingManager::EnrollSettingScheme(const std::string& engine_id,
                                         const std::string& user_id,
                                         const std::string& scheme) {
  proto::SettingScheme parsed;
  if (!parsed.ParseFromString(scheme)) {
    LOG(ERROR) << "Parsing from setting scheme failed.";
    return false;
  }
  absl::MutexLock lock(&mutex_);
  if (!parsed.has_version_setting()) {
    ApplySchemeLocked(engine_id, user_id, parsed);
    return true;
  }
  const proto::VersionSetting& version = parsed.version_setting();
  if (version.accessor_version().empty() || version.flag_2()) {
    ApplySchemeLocked(engine_id, user_id, parsed);
  }
  if (!version.accessor_version().empty()) {
    ApplySchemeLocked(
        GetVersionedEngineID(engine_id, version.accessor_version()), user_id,
        parsed);
  }
  return true;
}

bool SettingManager::IsSettingEnrolled(const std::string& engine_id,
                                       const std::string& user_id, int type) {
  if (type == proto::UNKNOWN_SETTING_TYPE) return false;
  absl::MutexLock lock(&mutex_);
  return settings_.contains(SettingKey{engine_id, user_id, type});
}

bool SettingManager::WithdrawSetting(const std::string& engine_id,
                                     const std::string& user_id, int type) {
  if (type == proto::UNKNOWN_SETTING_TYPE) return false;
  absl::MutexLock lock(&mutex_);
  RemoveSettingLocked({engine_id, user_id, type});
  return true;
}

TaggedRefcountedPtr<std::string>* SettingManager::RefAndGetSetting(
    const std::string& engine_id, const std::string& user_id, int type) {
  absl::MutexLock lock(&mutex_);
  auto found = settings_.find(SettingKey{engine_id, user_id, type});
  if (found == settings_.end() && user_id != kDefaultUserId) {
    found = settings_.find(SettingKey{engine_id, kDefaultUserId, type});
  }
  if (found == settings_.end()) return nullptr;
  found->second->IncRef();
  return found->second;
}

absl::btree_set<std::string> SettingManager::GetEnrolledEngineIds() const {
  absl::MutexLock lock(&mutex_);
  absl::btree_set<std::string> engine_ids;
  for (const auto& entry : settings_) engine_ids.insert(entry.first.engine_id);
  return engine_ids;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
