// The lattice the phrase-based beam search walks for one sentence: a node
// per token boundary, an edge per usable phrase option of the sentence's
// phrase tablet, sentinel edges for the sentence begin and end, and the
// reordering constraints (a zone and a jump allowance per position).
#ifndef NLP_CORVIN_MT_CHART_H_
#define NLP_CORVIN_MT_CHART_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "nlp/corvin/base/graph.h"
#include "nlp/corvin/mt/decoder_spec.pb.h"
#include "nlp/corvin/mt/phrase_tablet.h"

namespace corvin_mt {

class ChartEdgePB;
class ChartNodePB;
class ChartPB;

struct ChartNode {};

struct ChartEdge {
  const SrcPhrase* src = nullptr;  // a key of the chart's tablet
  const TrgPhrase* trg = nullptr;  // a key of that source phrase's options
  float cost = 0;
  int32_t begin = 0;
  int32_t end = 0;
};

class Chart : public corvin_base::Graph<ChartNode, ChartEdge> {
 public:
  static constexpr char kSentBeg[] = "<S>";
  static constexpr char kSentEnd[] = "</S>";

  // Two configurations of one id in the spec are fatal.
  explicit Chart(const ChartSpec& spec);
  ~Chart() override;

  void Reset(const PhraseTablet& pt);
  void Reset(PhraseTablet&& pt);
  void Build();
  void ReorderingConstraints(const std::vector<std::string>& surface);

  void Serialize(ChartPB* pb) const;
  // Reads a saved chart and recomputes its reach and constraints from the
  // tablet. INVALID_ARGUMENT, with the chart left empty, when an edge's
  // phrases are not keys of the tablet, a cost does not fit a float, or the
  // graph is no chart (a span outside the tokens, not its phrase's length
  // or not joining the nodes of its positions; sentinels off the ends).
  absl::Status Deserialize(const ChartPB& pb);

  const std::vector<Node*>& Backbone() const { return backbone_; }
  const std::vector<FF>& FFs() const { return pt_.ffs(); }
  const PhraseTablet& pt() const { return pt_; }
  // Hands over the segment of the tablet, so that the next sentence's
  // tokens reuse its memory; the chart is fit only for `Reset` after.
  nlp::Segment TakeSegment() { return pt_.TakeSegment(); }
  const ChartSpec& spec() const { return spec_; }
  const std::vector<int32_t>& reach() const { return reach_; }
  const std::vector<int32_t>& rift() const { return rift_; }
  const std::vector<int32_t>& wall() const { return wall_; }
  int32_t max_phrase_length() const { return max_phrase_length_; }
  const ChartEdge& begin_edge() const { return begin_edge_; }
  const ChartEdge& end_edge() const { return end_edge_; }

  void SerializeNode(const ChartNode& node,
                     corvin_base::NodePB* pb) const override;
  void SerializeEdge(const ChartEdge& edge,
                     corvin_base::EdgePB* pb) const override;
  void DeserializeNode(const corvin_base::NodePB& pb,
                       ChartNode* node) override;
  void DeserializeEdge(const corvin_base::EdgePB& pb,
                       ChartEdge* edge) override;

  // Hooks for derived charts; the chart's own do nothing.
  virtual void SerializePayload(const ChartNode& node, ChartNodePB* pb) const {}
  virtual void SerializePayload(const ChartEdge& edge, ChartEdgePB* pb) const {}
  virtual void DeserializePayload(const ChartNodePB& pb, ChartNode* node) {}
  virtual void DeserializePayload(const ChartEdgePB& pb, ChartEdge* edge) {}

 private:
  // Longest unfiltered source phrase per start; with `edges` also makes the
  // graph's edges.
  void ScanPhrases(const std::vector<std::string>& surface, bool edges);
  // After reading: every edge and sentinel spans what a built chart of
  // `tokens` tokens would give it.
  absl::Status CheckSpans(size_t tokens) const;
  void SetSentinelFeatures();
  void ClearAll();

  ChartSpec spec_;
  SrcPhrase begin_src_;
  TrgPhrase begin_trg_;
  SrcPhrase end_src_;
  TrgPhrase end_trg_;
  ChartEdge begin_edge_;
  ChartEdge end_edge_;
  std::map<uint32_t, std::set<std::string>> rift_tokens_;
  PhraseTablet pt_;
  std::vector<Node*> backbone_;
  std::vector<int32_t> reach_;
  std::vector<int32_t> rift_;
  std::vector<int32_t> wall_;
  int32_t max_phrase_length_ = 0;
  // The first fault met by the edge hook while reading.
  absl::Status read_status_;
};

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_CHART_H_
