// Workspaces: per-object precomputations (one sentence or parser state)
// that feature functions share. Functions request a workspace by type and
// name at set-up; identical requests share one index, so the work is done
// once per object by whichever function preprocesses first.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_WORKSPACE_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_WORKSPACE_H_

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nlp_kelp {
namespace mobile {

class Workspace {
 public:
  virtual ~Workspace() = default;
};

// The next id of a process-wide counter that starts at 0.
int GetFreshTypeId();

// The process-wide id of workspace class W, drawn from GetFreshTypeId once
// during static initialisation (the compiler guards the draw, so every
// translation unit that uses W sees one id). Read it only after start-up.
template <class W>
struct TypeId {
  static const int type_id;
};

template <class W>
const int TypeId<W>::type_id = GetFreshTypeId();

class VectorIntWorkspace : public Workspace {
 public:
  // `size` elements, all 0 (none for a negative size).
  explicit VectorIntWorkspace(int size);
  VectorIntWorkspace(int size, int value);
  explicit VectorIntWorkspace(const std::vector<int>& elements);

  static std::string TypeName() { return "Vector"; }

  int size() const { return elements_.size(); }
  int element(int i) const { return elements_[i]; }
  void set_element(int i, int value) { elements_[i] = value; }
  const std::vector<int>& elements() const { return elements_; }

 private:
  std::vector<int> elements_;
};

// Drawn in workspace.cc: later code names this id, so it has one home.
template <>
const int TypeId<VectorIntWorkspace>::type_id;

// The workspaces that the functions of one model requested.
class WorkspaceRegistry {
 public:
  // The index of workspace `name` of type W; equal names share an index.
  template <class W>
  int Request(const std::string& name) {
    const int id = TypeId<W>::type_id;
    max_workspace_id_ = std::max(max_workspace_id_, id);
    workspace_types_[id] = W::TypeName();
    std::vector<std::string>& names = workspace_names_[id];
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) return it - names.begin();
    names.push_back(name);
    return names.size() - 1;
  }

  // Per type id, the requested names in request order.
  const std::map<int, std::vector<std::string>>& WorkspaceNames() const {
    return workspace_names_;
  }
  int MaxId() const { return max_workspace_id_; }

  // "\n  <type name> :: <name>" for every requested workspace.
  std::string DebugString() const;

 private:
  // Ordered by id, so that DebugString is the same from run to run.
  std::map<int, std::string> workspace_types_;
  std::map<int, std::vector<std::string>> workspace_names_;
  int max_workspace_id_ = 0;
};

// The workspaces of one object, owned, indexed by type id and by the index
// that WorkspaceRegistry::Request returned; null until computed.
class WorkspaceSet {
 public:
  WorkspaceSet() = default;
  WorkspaceSet(const WorkspaceSet&) = delete;
  WorkspaceSet& operator=(const WorkspaceSet&) = delete;

  // Drops every workspace and makes room for those `registry` names.
  void Reset(const WorkspaceRegistry& registry);

  template <class W>
  bool Has(int index) const {
    const int id = TypeId<W>::type_id;
    return id >= 0 && id < static_cast<int>(workspaces_.size()) &&
           index >= 0 && index < static_cast<int>(workspaces_[id].size()) &&
           workspaces_[id][index] != nullptr;
  }

  // Requires Has<W>(index).
  template <class W>
  const W& Get(int index) const {
    return static_cast<const W&>(*workspaces_[TypeId<W>::type_id][index]);
  }

  // Takes ownership; replaces a workspace already there.
  template <class W>
  void Set(int index, W* workspace) {
    std::unique_ptr<Workspace> owned(workspace);
    const int id = TypeId<W>::type_id;
    if (id < 0 || index < 0) return;
    if (id >= static_cast<int>(workspaces_.size())) workspaces_.resize(id + 1);
    std::vector<std::unique_ptr<Workspace>>& list = workspaces_[id];
    if (index >= static_cast<int>(list.size())) list.resize(index + 1);
    list[index] = std::move(owned);
  }

 private:
  std::vector<std::vector<std::unique_ptr<Workspace>>> workspaces_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_WORKSPACE_H_
