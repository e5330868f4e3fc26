// The input engine's settings: serialized setting messages kept per
// (engine, user, setting type) and handed out as shared strings.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_MANAGER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_MANAGER_INTERFACE_H_

#include <string>

#include "absl/container/btree_set.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// The user whose settings serve every user without settings of its own.
inline constexpr char kDefaultUserId[] = "default_user";

class SettingManagerInterface {
 public:
  virtual ~SettingManagerInterface() = default;

  // The engine id alone for an empty version, else engine id "#" version.
  static std::string GetVersionedEngineID(const std::string& engine_id,
                                          const std::string& version);

  virtual bool EnrollSetting(const std::string& engine_id,
                             const std::string& user_id, int type,
                             const std::string& setting) = 0;
  // `scheme` is a serialized SettingScheme; it replaces every setting of
  // the engine and user.
  virtual bool EnrollSettingScheme(const std::string& engine_id,
                                   const std::string& user_id,
                                   const std::string& scheme) = 0;
  virtual bool IsSettingEnrolled(const std::string& engine_id,
                                 const std::string& user_id, int type) = 0;
  virtual bool IsSettingVersionEnrolled(const std::string& engine_id,
                                        const std::string& user_id,
                                        const std::string& version, int type);
  virtual bool WithdrawSetting(const std::string& engine_id,
                               const std::string& user_id, int type) = 0;
  virtual bool WithdrawSettingVersion(const std::string& engine_id,
                                      const std::string& user_id,
                                      const std::string& version, int type);
  // One reference for the caller, or null.
  virtual TaggedRefcountedPtr<std::string>* RefAndGetSetting(
      const std::string& engine_id, const std::string& user_id,
      int type) = 0;
  virtual TaggedRefcountedPtr<std::string>* RefAndGetSettingVersion(
      const std::string& engine_id, const std::string& user_id,
      const std::string& version, int type);
  // The versioned engine ids of every stored setting.
  virtual absl::btree_set<std::string> GetEnrolledEngineIds() const = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_MANAGER_INTERFACE_H_
