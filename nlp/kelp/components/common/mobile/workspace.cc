#include "nlp/kelp/components/common/mobile/workspace.h"

#include <atomic>

namespace nlp_kelp {
namespace mobile {

int GetFreshTypeId() {
  static std::atomic<int> next_id{0};
  return next_id++;
}

// Drawn here, once, during static initialisation; everything else only
// reads it.
template <>
const int TypeId<VectorIntWorkspace>::type_id = GetFreshTypeId();

VectorIntWorkspace::VectorIntWorkspace(int size)
    : elements_(std::max(size, 0)) {}

VectorIntWorkspace::VectorIntWorkspace(int size, int value)
    : elements_(std::max(size, 0), value) {}

VectorIntWorkspace::VectorIntWorkspace(const std::vector<int>& elements)
    : elements_(elements) {}

std::string WorkspaceRegistry::DebugString() const {
  std::string text;
  for (const auto& [id, names] : workspace_names_) {
    const auto type = workspace_types_.find(id);
    for (const std::string& name : names) {
      text.append("\n  ");
      if (type != workspace_types_.end()) text.append(type->second);
      text.append(" :: ");
      text.append(name);
    }
  }
  return text;
}

void WorkspaceSet::Reset(const WorkspaceRegistry& registry) {
  workspaces_.clear();
  workspaces_.resize(registry.MaxId() + 1);
  for (const auto& [id, names] : registry.WorkspaceNames()) {
    workspaces_[id].resize(names.size());
  }
}

}  // namespace mobile
}  // namespace nlp_kelp
