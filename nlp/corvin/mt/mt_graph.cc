#include "nlp/corvin/mt/mt_graph.h"

#include "absl/strings/str_cat.h"
#include "nlp/corvin/mt/mt_graph.pb.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"

namespace corvin_mt {

void MT_Graph::Serialize(corvin_base::GraphPB* pb) const {
  NLP_Graph::Serialize(pb);
  MT_GraphPB* table = pb->MutableExtension(mt_graph);
  for (const auto& [fp, name] : ff_map_) {
    MT_GraphPB::Item* item = table->add_item();
    item->set_fp(fp);
    item->set_name(name);
  }
}

absl::Status MT_Graph::Deserialize(const corvin_base::GraphPB& pb) {
  ff_map_.clear();
  absl::Status status = NLP_Graph::Deserialize<MT_Node, MT_Edge>(pb);
  if (!status.ok()) return status;
  for (const MT_GraphPB::Item& item : pb.GetExtension(mt_graph).item()) {
    if (!ff_map_.emplace(item.fp(), item.name()).second) {
      Clear();
      ff_map_.clear();
      return absl::InvalidArgumentError(
          absl::StrCat("feature id ", item.fp(), " is named twice"));
    }
  }
  return absl::OkStatus();
}

void MT_Graph::SerializeNode(const corvin_nlp::NLP_Node& node,
                             corvin_base::NodePB* pb) const {
  NLP_Graph::SerializeNode(node, pb);
  MT_NodePB* payload =
      pb->MutableExtension(corvin_nlp::nlp_node)->MutableExtension(mt_node);
  if (const auto* mt = dynamic_cast<const MT_Node*>(&node)) {
    for (bool covered : mt->coverage) payload->add_coverage(covered);
  }
}

void MT_Graph::SerializeEdge(const corvin_nlp::NLP_Edge& edge,
                             corvin_base::EdgePB* pb) const {
  NLP_Graph::SerializeEdge(edge, pb);
  MT_EdgePB* payload =
      pb->MutableExtension(corvin_nlp::nlp_edge)->MutableExtension(mt_edge);
  const auto* mt = dynamic_cast<const MT_Edge*>(&edge);
  static const MT_Edge* const kEmpty = new MT_Edge;
  if (mt == nullptr) mt = kEmpty;
  mt->src_phrase.Serialize(payload->mutable_src_phrase());
  mt->trg_phrase.Serialize(payload->mutable_trg_phrase());
  payload->mutable_span()->set_begin(mt->span_begin);
  payload->mutable_span()->set_end(mt->span_end);
}

void MT_Graph::DeserializeNode(const corvin_base::NodePB& pb,
                               corvin_nlp::NLP_Node* node) {
  NLP_Graph::DeserializeNode(pb, node);
  const MT_NodePB& payload =
      pb.GetExtension(corvin_nlp::nlp_node).GetExtension(mt_node);
  auto* mt = static_cast<MT_Node*>(node);
  mt->coverage.assign(payload.coverage().begin(), payload.coverage().end());
}

void MT_Graph::DeserializeEdge(const corvin_base::EdgePB& pb,
                               corvin_nlp::NLP_Edge* edge) {
  NLP_Graph::DeserializeEdge(pb, edge);
  const MT_EdgePB& payload =
      pb.GetExtension(corvin_nlp::nlp_edge).GetExtension(mt_edge);
  auto* mt = static_cast<MT_Edge*>(edge);
  mt->src_phrase.Deserialize(payload.src_phrase());
  mt->trg_phrase.Deserialize(payload.trg_phrase());
  mt->span_begin = payload.span().begin();
  mt->span_end = payload.span().end();
  mt->chart_edge = nullptr;
}

}  // namespace corvin_mt
