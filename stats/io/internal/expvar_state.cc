#include "stats/io/internal/expvar_state.h"

#include <utility>

#include "re2/re2.h"
#include "stats/io/internal/expvar.h"
#include "util/hash/city.h"

namespace expvar {
namespace internal {

size_t GlobalState::NameHash::operator()(absl::string_view name) const {
  return VANTRx_util_hash::CityHash64(name.data(), name.size());
}

GlobalState::GlobalState() {
  by_name_.max_load_factor(1.0);
  by_name_.rehash(1024);
  by_raw_name_.max_load_factor(1.0);
  by_raw_name_.rehash(1024);
}

// Never destroyed in a running process; a test's own instance must be empty.
GlobalState::~GlobalState() = default;

void GlobalState::SetTestMode() {
  absl::MutexLock lock(&mu_);
  release_lock_during_callbacks_ = false;
}

template <typename State>
int GlobalState::AllocateId(std::vector<State*>* slots,
                            std::vector<int>* free_ids, State* state) {
  if (!free_ids->empty()) {
    const int id = free_ids->back();
    free_ids->pop_back();
    (*slots)[id] = state;
    return id;
  }
  slots->push_back(state);
  return static_cast<int>(slots->size()) - 1;
}

template <typename State>
State* GlobalState::ReleaseId(int id, std::vector<State*>* slots,
                              std::vector<int>* free_ids) {
  if (id < 0 || static_cast<size_t>(id) >= slots->size()) return nullptr;
  State* state = (*slots)[id];
  if (state == nullptr) return nullptr;
  state->removing = true;
  (*slots)[id] = nullptr;
  free_ids->push_back(id);
  return state;
}

template <typename State>
void GlobalState::WaitUntilIdleAndFree(State* state) {
  while (state->use_count > 0) state->idle.Wait(&mu_);
  delete state;
}

template <typename State>
bool GlobalState::Acquire(State* state) {
  if (state == nullptr || state->removing || state->target == nullptr) {
    return false;
  }
  ++state->use_count;
  return true;
}

template <typename State>
void GlobalState::Release(State* state) {
  if (--state->use_count == 0) state->idle.SignalAll();
}

template <typename State, typename Fn>
void GlobalState::CallOut(State* state, Fn fn) {
  if (release_lock_during_callbacks_) {
    mu_.Unlock();
    fn(state->target);
    mu_.Lock();
  } else {
    fn(state->target);
  }
  Release(state);
}

int GlobalState::AddExportedVariableList(ExportedVariableList* list) {
  auto* state = new ListState(list);
  absl::MutexLock lock(&mu_);
  const int id = AllocateId(&list_slots_, &free_list_ids_, state);
  by_name_[list->name()].push_front(state);
  by_raw_name_[list->base_name()].insert(state);
  return id;
}

void GlobalState::RemoveExportedVariableList(int id,
                                             ExportedVariableList* list) {
  absl::MutexLock lock(&mu_);
  ListState* state = ReleaseId(id, &list_slots_, &free_list_ids_);
  if (state == nullptr) return;
  list = state->target;

  // The map keys view the names of registered lists: an entry keyed by the
  // leaving list's name is keyed again by a survivor's.
  auto by_name = by_name_.find(list->name());
  if (by_name != by_name_.end()) {
    by_name->second.remove(state);
    if (by_name->second.empty()) {
      by_name_.erase(by_name);
    } else if (by_name->first.data() == list->name().data()) {
      std::list<ListState*> rest = std::move(by_name->second);
      by_name_.erase(by_name);
      const absl::string_view key = rest.front()->target->name();
      by_name_.emplace(key, std::move(rest));
    }
  }
  auto by_raw = by_raw_name_.find(list->base_name());
  if (by_raw != by_raw_name_.end()) {
    by_raw->second.erase(state);
    if (by_raw->second.empty()) {
      by_raw_name_.erase(by_raw);
    } else if (by_raw->first.data() == list->base_name().data()) {
      absl::flat_hash_set<ListState*> rest = std::move(by_raw->second);
      by_raw_name_.erase(by_raw);
      const absl::string_view key = (*rest.begin())->target->base_name();
      by_raw_name_.emplace(key, std::move(rest));
    }
  }
  WaitUntilIdleAndFree(state);
}

int GlobalState::AddExporterCallback(ExporterCallback* callback) {
  auto* state = new ExporterState(callback);
  absl::MutexLock lock(&mu_);
  return AllocateId(&exporter_slots_, &free_exporter_ids_, state);
}

void GlobalState::RemoveExporterCallback(int id, ExporterCallback* callback) {
  absl::MutexLock lock(&mu_);
  ExporterState* state = ReleaseId(id, &exporter_slots_, &free_exporter_ids_);
  if (state == nullptr) return;
  alternatives_.erase(id);
  WaitUntilIdleAndFree(state);
}

int GlobalState::AddSelectiveExporterCallback(
    int alternative_of, SelectiveExporterCallback* callback) {
  auto* state = new SelectiveState(callback);
  absl::MutexLock lock(&mu_);
  const int id = AllocateId(&selective_exporter_slots_,
                            &free_selective_exporter_ids_, state);
  if (alternative_of >= 0) alternatives_.emplace(alternative_of, id);
  return id;
}

void GlobalState::RemoveSelectiveExporterCallback(
    int id, SelectiveExporterCallback* callback) {
  absl::MutexLock lock(&mu_);
  SelectiveState* state = ReleaseId(id, &selective_exporter_slots_,
                                    &free_selective_exporter_ids_);
  if (state == nullptr) return;
  for (auto it = alternatives_.begin(); it != alternatives_.end(); ++it) {
    if (it->second == id) {
      alternatives_.erase(it);
      break;
    }
  }
  WaitUntilIdleAndFree(state);
}

int GlobalState::SweepExportedVariableList(ExpVarFormatter* formatter) {
  absl::MutexLock lock(&mu_);
  int count = 0;
  // By index, re-reading the vector after every call.
  for (size_t i = 0; i < list_slots_.size(); ++i) {
    ListState* state = list_slots_[i];
    if (state == nullptr) continue;
    ++count;
    if (!Acquire(state)) continue;
    CallOut(state, [formatter](ExportedVariableList* list) {
      formatter->Add(list);
    });
  }
  return count;
}

void GlobalState::AddAll(const std::vector<ListState*>& acquired,
                         ExpVarFormatter* formatter) {
  // Every state was acquired before the first call, so a removal meanwhile
  // waits for this walk instead of changing it.
  for (ListState* state : acquired) {
    if (state->removing) {
      Release(state);
      continue;
    }
    CallOut(state, [formatter](ExportedVariableList* list) {
      formatter->Add(list);
    });
  }
}

template <typename Index>
int GlobalState::SweepNamesIn(const Index& index, ExpVarFormatter* formatter,
                              const std::vector<std::string>& names,
                              bool all_with_same_name,
                              std::vector<std::string>* not_found) {
  int found = 0;
  std::vector<ListState*> acquired;
  for (const std::string& name : names) {
    auto entry = index.find(name);
    if (entry == index.end() || entry->second.empty()) {
      not_found->push_back(name);
      continue;
    }
    ++found;
    acquired.clear();
    for (ListState* state : entry->second) {
      if (Acquire(state)) acquired.push_back(state);
      if (!all_with_same_name) break;
    }
    AddAll(acquired, formatter);
  }
  return found;
}

int GlobalState::SweepExportedVariableListNames(
    ExpVarFormatter* formatter, const std::vector<std::string>& names,
    bool all_with_same_name, std::vector<std::string>* not_found) {
  absl::MutexLock lock(&mu_);
  return SweepNamesIn(by_name_, formatter, names, all_with_same_name,
                      not_found);
}

int GlobalState::SweepExportedVariableListRawNames(
    ExpVarFormatter* formatter, const std::vector<std::string>& names,
    std::vector<std::string>* not_found) {
  absl::MutexLock lock(&mu_);
  return SweepNamesIn(by_raw_name_, formatter, names,
                      /*all_with_same_name=*/true, not_found);
}

int GlobalState::SweepExportedVariableListRE(ExpVarFormatter* formatter,
                                             const re2::RE2& pattern) {
  absl::MutexLock lock(&mu_);
  int count = 0;
  for (size_t i = 0; i < list_slots_.size(); ++i) {
    ListState* state = list_slots_[i];
    if (state == nullptr || state->target == nullptr) continue;
    if (!re2::RE2::FullMatch(state->target->name(), pattern)) continue;
    ++count;
    if (!Acquire(state)) continue;
    CallOut(state, [formatter](ExportedVariableList* list) {
      formatter->Add(list);
    });
  }
  return count;
}

int GlobalState::SweepExporterCallback(bool without_alternatives,
                                       ListProto* proto) {
  absl::MutexLock lock(&mu_);
  int count = 0;
  for (size_t i = 0; i < exporter_slots_.size(); ++i) {
    ExporterState* state = exporter_slots_[i];
    if (state == nullptr) continue;
    if (without_alternatives &&
        alternatives_.contains(static_cast<int32_t>(i))) {
      continue;
    }
    ++count;
    if (!Acquire(state)) continue;
    CallOut(state, [proto](ExporterCallback* callback) {
      callback->Run(proto);
    });
  }
  return count;
}

int GlobalState::SweepSelectiveExporterCallback(
    const std::vector<absl::string_view>& names, ListProto* proto) {
  absl::MutexLock lock(&mu_);
  int count = 0;
  for (size_t i = 0; i < selective_exporter_slots_.size(); ++i) {
    SelectiveState* state = selective_exporter_slots_[i];
    if (state == nullptr) continue;
    ++count;
    if (!Acquire(state)) continue;
    CallOut(state, [&names, proto](SelectiveExporterCallback* callback) {
      callback->Run(names, proto);
    });
  }
  return count;
}

}  // namespace internal
}  // namespace expvar
