#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_accessor.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class HmmEngineFactory::Impl {
 public:
  std::unique_ptr<HmmEngineInterface> CreateEngine(
      const std::string& engine_id, const std::string& user_id) {
    auto engine = std::make_unique<HmmEngine>(engine_id, user_id,
                                              &data_manager_, &setting_manager_);
    engine->Initialize();
    return engine;
  }
  std::unique_ptr<MutableDictionaryAccessor> CreateDictionaryAccessor(
      const std::string& engine_id, const std::string& user_id,
      const std::string& data_id) {
    return std::make_unique<MutableDictionaryAccessor>(
        engine_id, user_id, data_id, &data_manager_, &setting_manager_);
  }
  std::unique_ptr<MutableDictionaryAccessor> CreateDictionaryAccessor(
      const std::string& engine_id, const std::string& user_id) {
    // An empty version takes the version setting's.
    return std::make_unique<MutableDictionaryAccessor>(
        engine_id, user_id, &data_manager_, &setting_manager_, "");
  }
  DataManager* GetDataManager() { return &data_manager_; }
  SettingManager* GetSettingManager() { return &setting_manager_; }

  bool ShouldMigrateUserDictionary(const std::string& engine_id,
                                   const std::string& user_id,
                                   const std::string& data_id) {
    if (!setting_manager_.IsSettingEnrolled(engine_id, user_id,
                                            proto::VERSION_SETTING)) {
      return false;
    }
    std::string current_version;
    {
      // A model that is not a user dictionary has no version (logged by
      // the holder), rather than being read as one.
      const ReffedBasePtr<TaggedRefcountedPtr<DataModelInterface>,
                          UserDictionary>
          dictionary(data_manager_.RefAndGetDataModel(data_id), data_id);
      if (dictionary != nullptr) current_version = dictionary->GetVersion();
    }
    if (current_version.empty()) return false;
    const std::string default_version =
        GetDefaultAccessorVersion(engine_id, user_id);
    if (default_version.empty()) return false;
    return current_version != default_version;
  }

  bool MigrateUserDictionary(const std::string& engine_id,
                             const std::string& user_id,
                             const std::string& data_id,
                             StoragePersisterInterface* persister) {
    auto source = CreateDictionaryAccessor(engine_id, user_id, data_id);
    auto target = std::make_unique<MutableDictionaryAccessor>(
        engine_id, user_id, &data_manager_, &setting_manager_,
        GetDefaultAccessorVersion(engine_id, user_id));
    std::vector<MutableDictionaryEntry> entries;
    entries.reserve(source->GetDictionarySize());
    if (!source->Export(MutableDictionaryAccessor::kExportFullTokensOnly,
                        &entries)) {
      LOG(ERROR) << "Failed to export entries from source dictionary.";
      return false;
    }
    for (const MutableDictionaryEntry& entry : entries) {
      target->InsertOrUpdate(entry.source_tokens, entry.language_ids,
                             entry.value, entry.count, entry.modified, true);
    }
    const bool persisted = target->Persist(persister);
    target.reset();
    return persisted;
  }

  // The accessor version the version setting names; empty without one.
  std::string GetDefaultAccessorVersion(const std::string& engine_id,
                                        const std::string& user_id) {
    const refcount::reffed_ptr<TaggedRefcountedPtr<std::string>> setting(
        setting_manager_.RefAndGetSetting(engine_id, user_id,
                                          proto::VERSION_SETTING));
    if (setting == nullptr || setting->get() == nullptr) return "";
    proto::VersionSetting version;
    if (!version.ParseFromString(*setting->get())) {
      LOG(ERROR) << "Failed to parse version setting for accessor: "
                 << engine_id;
      return "";
    }
    return version.accessor_version();
  }

 private:
  // Declared first so that the setting manager goes first.
  DataManager data_manager_;
  SettingManager setting_manager_;
};

HmmEngineFactory::HmmEngineFactory() : impl_(std::make_unique<Impl>()) {}

HmmEngineFactory::~HmmEngineFactory() = default;

DataManager* HmmEngineFactory::GetDataManager() {
  return impl_->GetDataManager();
}

std::unique_ptr<HmmEngineInterface> HmmEngineFactory::CreateEngine(
    const std::string& engine_id, const std::string& user_id) {
  return impl_->CreateEngine(engine_id, user_id);
}

std::unique_ptr<MutableDictionaryAccessor>
HmmEngineFactory::CreateDictionaryAccessor(const std::string& engine_id,
                                           const std::string& user_id,
                                           const std::string& data_id) {
  return impl_->CreateDictionaryAccessor(engine_id, user_id, data_id);
}

std::unique_ptr<MutableDictionaryAccessor>
HmmEngineFactory::CreateDictionaryAccessor(const std::string& engine_id,
                                           const std::string& user_id) {
  return impl_->CreateDictionaryAccessor(engine_id, user_id);
}

SettingManager* HmmEngineFactory::GetSettingManager() {
  return impl_->GetSettingManager();
}

bool HmmEngineFactory::ShouldMigrateUserDictionary(const std::string& engine_id,
                                                   const std::string& user_id,
                                                   const std::string& data_id) {
  return impl_->ShouldMigrateUserDictionary(engine_id, user_id, data_id);
}

bool HmmEngineFactory::MigrateUserDictionary(
    const std::string& engine_id, const std::string& user_id,
    const std::string& data_id, StoragePersisterInterface* persister) {
  return impl_->MigrateUserDictionary(engine_id, user_id, data_id, persister);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
