// The translation graph a finished search is read into: one node per
// recombination group (with its source coverage), one edge per kept
// hypothesis (with its phrase pair, span, feature values and scores), and
// the names of the feature ids; saved as a `corvin_base.GraphPB` with the
// machine-translation payloads as extensions.
#ifndef NLP_CORVIN_MT_MT_GRAPH_H_
#define NLP_CORVIN_MT_MT_GRAPH_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "nlp/corvin/mt/phrase_tablet.h"
#include "nlp/corvin/nlp/nlp_graph.h"

namespace corvin_mt {

struct ChartEdge;

class MT_Node : public corvin_nlp::NLP_Node {
 public:
  ~MT_Node() override = default;

  // One flag per source position; empty for source and sink nodes.
  std::vector<bool> coverage;
};

class MT_Edge : public corvin_nlp::NLP_Edge {
 public:
  ~MT_Edge() override = default;

  SrcPhrase src_phrase;
  TrgPhrase trg_phrase;
  int span_begin = 0;
  int span_end = 0;
  // The chart edge the hypothesis applied; null in a graph read back.
  const ChartEdge* chart_edge = nullptr;
};

class MT_Graph : public corvin_nlp::NLP_Graph {
 public:
  ~MT_Graph() override = default;

  Node* NewNode(const MT_Node& node) {
    return NLP_Graph::NewNode<MT_Node>(node);
  }
  Edge* NewEdge(Node* tail, Node* head, const MT_Edge& edge) {
    return NLP_Graph::NewEdge<MT_Edge>(tail, head, edge);
  }

  void Serialize(corvin_base::GraphPB* pb) const;
  // Replaces the graph. INVALID_ARGUMENT, with the graph left empty, for a
  // message that is no graph (ids outside the tables, an edge with other
  // than one tail) or names one feature id twice.
  absl::Status Deserialize(const corvin_base::GraphPB& pb);

  std::map<uint64_t, std::string>& ff_map() { return ff_map_; }
  const std::map<uint64_t, std::string>& ff_map() const { return ff_map_; }

  void SerializeNode(const corvin_nlp::NLP_Node& node,
                     corvin_base::NodePB* pb) const override;
  void SerializeEdge(const corvin_nlp::NLP_Edge& edge,
                     corvin_base::EdgePB* pb) const override;
  void DeserializeNode(const corvin_base::NodePB& pb,
                       corvin_nlp::NLP_Node* node) override;
  void DeserializeEdge(const corvin_base::EdgePB& pb,
                       corvin_nlp::NLP_Edge* edge) override;

 private:
  std::map<uint64_t, std::string> ff_map_;
};

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_MT_GRAPH_H_
