// The engine's token expanders: those the token-expander setting lists,
// fetched from the data manager and grouped by expansion type, applied one
// after another through one iterator for a list of types. Each expander
// rewrites the whole candidate set the previous ones produced.
//
// The table changes only on RefreshData and ResetUserId: when the setting's
// text changed, or when the data manager made a held expander obsolete. A
// manager iterator keeps a reference to each expander it applies, so it
// stays usable across a refresh; callers take a new one to see the new
// table. A manager and its iterators are used by one thread at a time.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_MANAGER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_MANAGER_H_

#include <map>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/data_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/setting_client.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/hmm/proto/token_expander_metadata.pb.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

inline constexpr proto::SettingType kTokenExpanderManagerSettingTypes[] = {
    proto::TOKEN_EXPANDER_DATA_SETTING};

class TokenExpanderManager : public SettingDelegate {
 public:
  // An expander held through its shared handle, viewed by a checked cast.
  using ExpanderPtr = ReffedBasePtr<TaggedRefcountedPtr<DataModelInterface>,
                                    TokenExpanderInterface>;

  class ManagerIterator : public TokenExpanderInterface::Iterator {
   public:
    // Takes the sub-iterators; `expanders` keep their expanders alive.
    ManagerIterator(std::vector<TokenExpanderInterface::Iterator*> iterators,
                    std::vector<ExpanderPtr> expanders);

    // The set starts as {(source, 0)}; each sub-iterator rewrites it in
    // turn. Always true.
    bool Reset(const TokenValue& source) override;
    // `value` and `score` may each be null.
    bool Get(TokenValue* value, float* score) const override;
    void Next() override;
    bool Done() const override;
    void Destroy() override;

   private:
    using ExpansionSet = std::map<TokenValue, float, TokenValueComparator>;

    ~ManagerIterator() override;

    // One pass of one expander over the whole set. A token the expander
    // takes survives only when the expander produces it again; a key
    // produced twice keeps its best score.
    static void Expand(TokenExpanderInterface::Iterator* iterator,
                       ExpansionSet* set);

    const std::vector<TokenExpanderInterface::Iterator*> iterators_;
    ExpansionSet expansions_;
    ExpansionSet::const_iterator current_;
    const std::vector<ExpanderPtr> expanders_;
  };

  // Neither manager is owned. Nothing is read before the first refresh.
  TokenExpanderManager(DataManagerInterface* data_manager,
                       SettingManagerInterface* setting_manager,
                       const std::string& engine_id,
                       const std::string& user_id);
  TokenExpanderManager(const TokenExpanderManager&) = delete;
  TokenExpanderManager& operator=(const TokenExpanderManager&) = delete;
  ~TokenExpanderManager() override;

  // Reloads from the setting, whatever its type.
  void OnSettingChanged(proto::SettingType type,
                        const std::string& setting) override;

  void RefreshData();
  void ResetUserId(const std::string& user_id);

  // The expanders of each type, types in the order given; never null. A
  // type without expanders contributes nothing, so with none the iterator
  // passes every token through with score 0.
  ManagerIterator* GetIterator(
      const std::vector<proto::TokenExpansionType>& types) const;
  bool IsExpanderSupported(proto::TokenExpansionType type) const;

  // Empties the table.
  void Reset();
  // Rebuilds the table from a serialized DataIdList; bad ids are logged
  // and skipped.
  void ReloadTokenExpansionData(const std::string& setting_value);
  // Rebuilds from the current setting when a held expander is obsolete.
  void RefreshTokenExpansionDataIfObsoleted();

 private:
  // Each vector keeps the order of the setting.
  std::map<proto::TokenExpansionType, std::vector<ExpanderPtr>> expanders_;
  DataManagerInterface* const data_manager_;
  SettingClient setting_client_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_MANAGER_H_
