#include "nlp/corvin/base/graph.h"

#include <vector>

#include "absl/strings/str_cat.h"

namespace corvin_base {
namespace graph_internal {
namespace {

// Marks `id` as used in a table of `used.size()` slots.
absl::Status TakeSlot(const char* kind, int element, int id,
                      std::vector<bool>* used) {
  if (id < 0 || static_cast<size_t>(id) >= used->size()) {
    return absl::InvalidArgumentError(
        absl::StrCat(kind, " element ", element, ": id ", id,
                     " is outside [0, ", used->size(), ")"));
  }
  if ((*used)[id]) {
    return absl::InvalidArgumentError(
        absl::StrCat(kind, " element ", element, ": id ", id, " is used twice"));
  }
  (*used)[id] = true;
  return absl::OkStatus();
}

}  // namespace

absl::Status ValidateGraphPB(const GraphPB& pb) {
  std::vector<bool> node_used(pb.node_size());
  for (int i = 0; i < pb.node_size(); ++i) {
    absl::Status status = TakeSlot("node", i, pb.node(i).id(), &node_used);
    if (!status.ok()) return status;
  }
  // Every id is distinct and inside the table, so every slot is filled.
  const int num_nodes = pb.node_size();
  std::vector<bool> edge_used(pb.edge_size());
  for (int i = 0; i < pb.edge_size(); ++i) {
    const EdgePB& edge_pb = pb.edge(i);
    absl::Status status = TakeSlot("edge", i, edge_pb.id(), &edge_used);
    if (!status.ok()) return status;
    if (edge_pb.tail_size() != 1) {
      return absl::InvalidArgumentError(
          absl::StrCat("edge element ", i, " has ", edge_pb.tail_size(),
                       " tail entries (1 == edge_pb.tail_size() must hold)"));
    }
    for (const int end : {edge_pb.tail(0), edge_pb.head()}) {
      if (end < 0 || end >= num_nodes) {
        return absl::InvalidArgumentError(
            absl::StrCat("edge element ", i, ": node ", end,
                         " is outside [0, ", num_nodes, ")"));
      }
    }
  }
  return absl::OkStatus();
}

}  // namespace graph_internal
}  // namespace corvin_base
