// The process-wide registry of exported-variable lists and exporters.
//
// Sweeps call formatters and exporters without holding the registry's lock
// (except in test mode); each entry's use count keeps it alive during the
// call, and removal waits until that count is zero. An object must not be
// removed from inside a call made for that same object.
#ifndef STATS_IO_INTERNAL_EXPVAR_STATE_H_
#define STATS_IO_INTERNAL_EXPVAR_STATE_H_

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "base/callback.h"

class ExportedVariableList;
class ExpVarFormatter;
namespace re2 {
class RE2;
}  // namespace re2

namespace expvar {
class ListProto;
namespace internal {

class GlobalState {
 public:
  using ExporterCallback = Callback1<ListProto*>;
  using SelectiveExporterCallback =
      Callback2<const std::vector<absl::string_view>&, ListProto*>;

  GlobalState();
  ~GlobalState();
  GlobalState(const GlobalState&) = delete;
  GlobalState& operator=(const GlobalState&) = delete;

  // From now on every call-out runs with the lock held.
  void SetTestMode();

  int AddExportedVariableList(ExportedVariableList* list);
  void RemoveExportedVariableList(int id, ExportedVariableList* list);
  int AddExporterCallback(ExporterCallback* callback);
  void RemoveExporterCallback(int id, ExporterCallback* callback);
  // `alternative_of`: the exporter this one stands in for, or -1.
  int AddSelectiveExporterCallback(int alternative_of,
                                   SelectiveExporterCallback* callback);
  void RemoveSelectiveExporterCallback(int id,
                                       SelectiveExporterCallback* callback);

  // Every list in id order; returns the number visited.
  int SweepExportedVariableList(ExpVarFormatter* formatter);
  // The newest list of each name (every list, newest first, with
  // `all_with_same_name`); names without lists go to `not_found`. Returns
  // the number of names found.
  int SweepExportedVariableListNames(ExpVarFormatter* formatter,
                                     const std::vector<std::string>& names,
                                     bool all_with_same_name,
                                     std::vector<std::string>* not_found);
  // Every list whose name without labels is one of `names`.
  int SweepExportedVariableListRawNames(ExpVarFormatter* formatter,
                                        const std::vector<std::string>& names,
                                        std::vector<std::string>* not_found);
  // Every list whose whole canonical name matches; returns the count.
  int SweepExportedVariableListRE(ExpVarFormatter* formatter,
                                  const re2::RE2& pattern);
  int SweepAllExporterCallback(ListProto* proto) {
    return SweepExporterCallback(false, proto);
  }
  // Skips exporters that have a selective alternative.
  int SweepExporterCallbackWithoutAlternatives(ListProto* proto) {
    return SweepExporterCallback(true, proto);
  }
  int SweepExporterCallback(bool without_alternatives, ListProto* proto);
  int SweepSelectiveExporterCallback(
      const std::vector<absl::string_view>& names, ListProto* proto);

 private:
  template <typename T>
  struct ProtectedState {
    explicit ProtectedState(T* t) : target(t) {}
    T* target;
    int use_count = 0;
    absl::CondVar idle;
    bool removing = false;
  };
  using ListState = ProtectedState<ExportedVariableList>;
  using ExporterState = ProtectedState<ExporterCallback>;
  using SelectiveState = ProtectedState<SelectiveExporterCallback>;

  struct NameHash {
    size_t operator()(absl::string_view name) const;
  };
  using NameMap =
      std::unordered_map<absl::string_view, std::list<ListState*>, NameHash>;
  using RawNameMap = std::unordered_map<absl::string_view,
                                        absl::flat_hash_set<ListState*>,
                                        NameHash>;

  template <typename State>
  static int AllocateId(std::vector<State*>* slots, std::vector<int>* free_ids,
                        State* state);
  template <typename State>
  State* ReleaseId(int id, std::vector<State*>* slots,
                   std::vector<int>* free_ids)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  template <typename State>
  void WaitUntilIdleAndFree(State* state) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  // Raises the use count of a live entry; false when it is being removed.
  template <typename State>
  bool Acquire(State* state) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  template <typename State>
  void Release(State* state) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  // Calls fn(target) for an acquired entry, without the lock outside test
  // mode, and releases it.
  template <typename State, typename Fn>
  void CallOut(State* state, Fn fn) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  // Sweeps the lists registered under each of `names` in `index` (only the
  // first of a name unless `all_with_same_name`); returns the names found.
  template <typename Index>
  int SweepNamesIn(const Index& index, ExpVarFormatter* formatter,
                   const std::vector<std::string>& names,
                   bool all_with_same_name, std::vector<std::string>* not_found)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  // Calls the formatter for each acquired state in order.
  void AddAll(const std::vector<ListState*>& acquired,
              ExpVarFormatter* formatter) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);

  absl::Mutex mu_;
  NameMap by_name_ ABSL_GUARDED_BY(mu_);
  RawNameMap by_raw_name_ ABSL_GUARDED_BY(mu_);
  std::vector<ListState*> list_slots_ ABSL_GUARDED_BY(mu_);
  std::vector<ExporterState*> exporter_slots_ ABSL_GUARDED_BY(mu_);
  std::vector<SelectiveState*> selective_exporter_slots_ ABSL_GUARDED_BY(mu_);
  std::vector<int> free_list_ids_ ABSL_GUARDED_BY(mu_);
  std::vector<int> free_exporter_ids_ ABSL_GUARDED_BY(mu_);
  std::vector<int> free_selective_exporter_ids_ ABSL_GUARDED_BY(mu_);
  absl::flat_hash_map<int32_t, int32_t> alternatives_ ABSL_GUARDED_BY(mu_);
  bool release_lock_during_callbacks_ ABSL_GUARDED_BY(mu_) = true;
};

}  // namespace internal
}  // namespace expvar

#endif  // STATS_IO_INTERNAL_EXPVAR_STATE_H_
