// The door into the input engine: one data manager and one setting manager
// that the enrolled scheme files fill, shared by everything the factory
// makes. The factory must outlive all of it.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_FACTORY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_FACTORY_H_

#include <memory>
#include <string>

namespace i18n_input {
namespace engine {

class StoragePersisterInterface;

namespace hmm {

class DataManager;
class HmmEngineInterface;
class MutableDictionaryAccessor;
class SettingManager;

class HmmEngineFactory {
 public:
  HmmEngineFactory();
  HmmEngineFactory(const HmmEngineFactory&) = delete;
  HmmEngineFactory& operator=(const HmmEngineFactory&) = delete;
  // Destroys the setting manager, then the data manager.
  virtual ~HmmEngineFactory();

  // A new engine over the factory's managers, refreshed once; never null.
  virtual std::unique_ptr<HmmEngineInterface> CreateEngine(
      const std::string& engine_id, const std::string& user_id);
  // An accessor over the user dictionary the data manager holds under
  // `data_id`.
  virtual std::unique_ptr<MutableDictionaryAccessor> CreateDictionaryAccessor(
      const std::string& engine_id, const std::string& user_id,
      const std::string& data_id);
  // An accessor over a new dictionary of the version the settings name.
  virtual std::unique_ptr<MutableDictionaryAccessor> CreateDictionaryAccessor(
      const std::string& engine_id, const std::string& user_id);
  // Never null.
  virtual DataManager* GetDataManager();
  virtual SettingManager* GetSettingManager();

  // True when the user dictionary under `data_id` carries a version and the
  // version setting of the engine and user names another one.
  virtual bool ShouldMigrateUserDictionary(const std::string& engine_id,
                                           const std::string& user_id,
                                           const std::string& data_id);
  // Copies every entry of the user dictionary under `data_id` into a new
  // dictionary of the version the settings name and writes it through the
  // persister; false, with nothing written, when the entries cannot be
  // read.
  virtual bool MigrateUserDictionary(const std::string& engine_id,
                                     const std::string& user_id,
                                     const std::string& data_id,
                                     StoragePersisterInterface* persister);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_FACTORY_H_
