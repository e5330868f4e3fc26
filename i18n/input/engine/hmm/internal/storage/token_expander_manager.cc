#include "i18n/input/engine/hmm/internal/storage/token_expander_manager.h"

#include <iterator>
#include <utility>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/setting_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {

TokenExpanderManager::ManagerIterator::ManagerIterator(
    std::vector<TokenExpanderInterface::Iterator*> iterators,
    std::vector<ExpanderPtr> expanders)
    : iterators_(std::move(iterators)),
      current_(expansions_.end()),
      expanders_(std::move(expanders)) {}

TokenExpanderManager::ManagerIterator::~ManagerIterator() {
  // The sub-iterators go before the references that keep their expanders.
  for (TokenExpanderInterface::Iterator* const iterator : iterators_) {
    iterator->Destroy();
  }
}

bool TokenExpanderManager::ManagerIterator::Reset(const TokenValue& source) {
  expansions_.clear();
  expansions_.emplace(source, 0.0f);
  for (TokenExpanderInterface::Iterator* const iterator : iterators_) {
    Expand(iterator, &expansions_);
  }
  current_ = expansions_.begin();
  return true;
}

void TokenExpanderManager::ManagerIterator::Expand(
    TokenExpanderInterface::Iterator* iterator, ExpansionSet* set) {
  ExpansionSet previous;
  previous.swap(*set);
  // Reused for every Get of the pass: fields an expander does not write keep
  // what the previous Get left.
  TokenValue produced;
  for (const auto& [token, score] : previous) {
    if (!iterator->Reset(token)) {
      // Passed through: an entry already present keeps its score.
      set->emplace(token, score);
      continue;
    }
    for (; !iterator->Done(); iterator->Next()) {
      float expansion_score = 0;
      if (!iterator->Get(&produced, &expansion_score)) continue;
      const float total = score + expansion_score;
      const auto [it, inserted] = set->emplace(produced, total);
      if (!inserted && it->second < total) it->second = total;
    }
  }
}

bool TokenExpanderManager::ManagerIterator::Get(TokenValue* value,
                                                float* score) const {
  if (Done()) return false;
  if (value != nullptr) *value = current_->first;
  if (score != nullptr) *score = current_->second;
  return true;
}

void TokenExpanderManager::ManagerIterator::Next() {
  if (!Done()) ++current_;
}

bool TokenExpanderManager::ManagerIterator::Done() const {
  return current_ == expansions_.end();
}

void TokenExpanderManager::ManagerIterator::Destroy() { delete this; }

TokenExpanderManager::TokenExpanderManager(
    DataManagerInterface* data_manager,
    SettingManagerInterface* setting_manager, const std::string& engine_id,
    const std::string& user_id)
    : data_manager_(data_manager),
      setting_client_(setting_manager, engine_id, user_id,
                      kTokenExpanderManagerSettingTypes,
                      static_cast<int>(
                          std::size(kTokenExpanderManagerSettingTypes)),
                      this) {}

TokenExpanderManager::~TokenExpanderManager() { Reset(); }

void TokenExpanderManager::OnSettingChanged(proto::SettingType /*type*/,
                                            const std::string& setting) {
  ReloadTokenExpansionData(setting);
}

void TokenExpanderManager::RefreshData() {
  setting_client_.RefreshSetting();
  RefreshTokenExpansionDataIfObsoleted();
}

void TokenExpanderManager::ResetUserId(const std::string& user_id) {
  setting_client_.ResetUserId(user_id);
  RefreshTokenExpansionDataIfObsoleted();
}

TokenExpanderManager::ManagerIterator* TokenExpanderManager::GetIterator(
    const std::vector<proto::TokenExpansionType>& types) const {
  std::vector<TokenExpanderInterface::Iterator*> iterators;
  std::vector<ExpanderPtr> applied;
  for (const proto::TokenExpansionType type : types) {
    const auto found = expanders_.find(type);
    if (found == expanders_.end()) continue;
    for (const ExpanderPtr& expander : found->second) {
      TokenExpanderInterface::Iterator* const iterator =
          expander->GetIterator();
      if (iterator == nullptr) continue;
      iterators.push_back(iterator);
      applied.push_back(expander);
    }
  }
  return new ManagerIterator(std::move(iterators), std::move(applied));
}

bool TokenExpanderManager::IsExpanderSupported(
    proto::TokenExpansionType type) const {
  return expanders_.count(type) != 0;
}

void TokenExpanderManager::Reset() { expanders_.clear(); }

void TokenExpanderManager::ReloadTokenExpansionData(
    const std::string& setting_value) {
  Reset();
  std::vector<std::string> data_ids;
  if (!setting_utils::ParseDataIds(setting_value, &data_ids)) {
    LOG(ERROR) << "Parse token expansion setting failed.";
    return;
  }
  for (const std::string& data_id : data_ids) {
    // A model of another class is held as missing.
    ExpanderPtr expander(data_manager_->RefAndGetDataModel(data_id), data_id);
    if (expander == nullptr) {
      LOG(ERROR) << "Could not find token expander interface with id "
                 << data_id;
      continue;
    }
    const proto::TokenExpansionType type = expander->GetExpansionType();
    if (type == proto::UNDEFINED) {
      LOG(ERROR) << "The type of token expander " << data_id << "is invalid.";
      continue;
    }
    expanders_[type].push_back(std::move(expander));
  }
}

void TokenExpanderManager::RefreshTokenExpansionDataIfObsoleted() {
  bool obsolete = false;
  for (const auto& [type, expanders] : expanders_) {
    for (const ExpanderPtr& expander : expanders) {
      if (expander.handle() != nullptr && expander.handle()->IsObsolete()) {
        obsolete = true;
      }
    }
  }
  if (!obsolete) return;
  const std::string* const setting =
      setting_client_.GetSetting(proto::TOKEN_EXPANDER_DATA_SETTING);
  if (setting != nullptr) ReloadTokenExpansionData(*setting);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
