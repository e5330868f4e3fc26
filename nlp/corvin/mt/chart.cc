#include "nlp/corvin/mt/chart.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/corvin/mt/chart.pb.h"

namespace corvin_mt {
namespace {

using RiftTokens = std::map<uint32_t, std::set<std::string>>;

// The tokens of each configuration of the spec, keyed by its numeric id.
absl::StatusOr<RiftTokens> RiftTokensOf(const ChartSpec& spec) {
  RiftTokens tokens;
  for (const ChartSpec::Config& entry : spec.configs()) {
    absl::StatusOr<corvin_nlp::Config> config =
        corvin_nlp::Config::Parse(entry.label());
    if (!config.ok()) return config.status();
    auto [it, inserted] = tokens.emplace(config->config_id(),
                                         std::set<std::string>());
    if (!inserted) {
      return absl::InvalidArgumentError(
          absl::StrCat("duplicate key: ", config->config_id()));
    }
    it->second.insert(entry.entries().begin(), entry.entries().end());
    it->second.insert(entry.extra_entries().begin(),
                      entry.extra_entries().end());
  }
  return tokens;
}

void SetSentinel(const char* word, SrcPhrase* src, TrgPhrase* trg) {
  src->words = {word};
  trg->words = {word};
  trg->src_words = {word};
  trg->s2t_alignment = 1;
  trg->t2s_alignment = 1;
  trg->filter_reason = TrgPhrasePB::NOT_FILTERED;
}

}  // namespace

Chart::Chart(const ChartSpec& spec) : spec_(spec) {
  SetSentinel(kSentBeg, &begin_src_, &begin_trg_);
  SetSentinel(kSentEnd, &end_src_, &end_trg_);
  begin_edge_ = {&begin_src_, &begin_trg_, 0, -1, 0};
  end_edge_ = {&end_src_, &end_trg_, 0, 2147483646, 2147483647};
  absl::StatusOr<RiftTokens> tokens = RiftTokensOf(spec_);
  CHECK(tokens.ok()) << tokens.status().message();
  rift_tokens_ = *std::move(tokens);
}

Chart::~Chart() { Clear(); }

void Chart::Reset(const PhraseTablet& pt) {
  pt_ = pt;
  Build();
}

void Chart::Reset(PhraseTablet&& pt) {
  pt_ = std::move(pt);
  Build();
}

void Chart::ScanPhrases(const std::vector<std::string>& surface, bool edges) {
  const int n = static_cast<int>(surface.size());
  SrcPhrase source;
  for (int i = 0; i < n; ++i) {
    for (int k = 1; k <= max_phrase_length_ && i + k <= n; ++k) {
      source.words.assign(surface.begin() + i, surface.begin() + i + k);
      const auto kv = pt_.find(source);
      if (kv == pt_.end()) continue;
      for (const auto& [target, cost] : kv->second) {
        if (IsFiltered(
                static_cast<TrgPhrasePB::FilterReason>(target.filter_reason))) {
          continue;
        }
        reach_[i] = k;
        if (edges) {
          NewEdge(backbone_[i], backbone_[i + k],
                  ChartEdge{&kv->first, &target, cost, i, i + k});
        }
      }
    }
  }
}

void Chart::SetSentinelFeatures() {
  size_t values = 0;
  for (const FF& ff : pt_.ffs()) values += ff.weights_size();
  begin_trg_.ffs = corvin_base::HybridVectorT<unsigned long long, double>(values);
  end_trg_.ffs = corvin_base::HybridVectorT<unsigned long long, double>(values);
}

void Chart::Build() {
  Clear();
  backbone_.clear();
  const std::vector<std::string> surface = GetSurfaceTokens(pt_.segment(), true);
  const int n = static_cast<int>(surface.size());
  for (int i = 0; i <= n; ++i) backbone_.push_back(NewNode(ChartNode()));
  max_phrase_length_ = 0;
  for (const auto& [source, options] : pt_) {
    max_phrase_length_ =
        std::max<int32_t>(max_phrase_length_, source.words.size());
  }
  reach_.assign(n, 0);
  ScanPhrases(surface, /*edges=*/true);
  SetSentinelFeatures();
  end_edge_.begin = n;
  end_edge_.end = n + 1;
  VLOG(1) << "chart: " << Nodes().size() << " nodes, " << Edges().size()
          << " edges";
  ReorderingConstraints(surface);
}

void Chart::ReorderingConstraints(const std::vector<std::string>& surface) {
  const auto found = rift_tokens_.find(pt_.config().config_id());
  static const std::set<std::string>* const kNone = new std::set<std::string>;
  const std::set<std::string>& rift_tokens =
      found == rift_tokens_.end() ? *kNone : found->second;
  CHECK(backbone_.size() == surface.size() + 1);
  const int n = static_cast<int>(surface.size());
  rift_.assign(n + 2, 0);
  for (int j = 0; j < n; ++j) {
    const bool rises = j == 0 || rift_tokens.count(surface[j]) > 0 ||
                       rift_tokens.count(surface[j - 1]) > 0;
    rift_[j + 1] = rift_[j] + (rises ? 1 : 0);
  }
  rift_[n + 1] = rift_[n] + 1;
  wall_.assign(n + 2, n + 2);

  const std::vector<const nlp::TokenAnnotation*> annotations =
      GetTokenAnnotations(pt_.segment(), nlp::TokenAnnotation::RIFT_GROUPS,
                          /*use_positions=*/true, /*split_on_space=*/true);
  CHECK(wall_.size() == annotations.size() + 2);
  if (!annotations.empty() && annotations.front() != nullptr) {
    // A token without an annotation takes the value of the one before it.
    std::vector<int32_t> value(n);
    for (int k = 0; k < n; ++k) {
      const nlp::TokenAnnotation* annotation = annotations[k];
      if (annotation == nullptr) {
        value[k] = value[k - 1];
      } else {
        value[k] = annotation->labels_size() > 0
                       ? annotation->labels(0).int_value()
                       : 0;
      }
    }
    const std::vector<int32_t> zones = rift_;
    int32_t splits = 0;
    for (int k = 1; k < n; ++k) {
      if (value[k - 1] < value[k] && zones[k] == zones[k + 1]) ++splits;
      rift_[k + 1] = zones[k + 1] + splits;
    }
    rift_[n + 1] = zones[n + 1] + splits;
    wall_[n + 1] = 0;
    wall_[n] = 0;
    for (int k = n - 2; k >= 0; --k) {
      wall_[k + 1] = value[k] < value[k + 1] ? 0 : wall_[k + 2] + 1;
    }
    wall_[0] = wall_[1] + 1;
  }
  VLOG(1) << "rifts: " << absl::StrJoin(rift_, " ");
  VLOG(1) << "walls: " << absl::StrJoin(wall_, " ");
}

void Chart::SerializeNode(const ChartNode& node,
                          corvin_base::NodePB* pb) const {
  SerializePayload(node, pb->MutableExtension(chart_node));
}

void Chart::SerializeEdge(const ChartEdge& edge,
                          corvin_base::EdgePB* pb) const {
  ChartEdgePB* payload = pb->MutableExtension(chart_edge);
  edge.src->Serialize(payload->mutable_src_phrase());
  edge.trg->Serialize(payload->mutable_trg_phrase());
  payload->mutable_span()->set_begin(edge.begin);
  payload->mutable_span()->set_end(edge.end);
  payload->set_score(edge.cost);
  SerializePayload(edge, payload);
}

void Chart::DeserializeNode(const corvin_base::NodePB& pb, ChartNode* node) {
  DeserializePayload(pb.GetExtension(chart_node), node);
}

void Chart::DeserializeEdge(const corvin_base::EdgePB& pb, ChartEdge* edge) {
  const ChartEdgePB& payload = pb.GetExtension(chart_edge);
  SrcPhrase source;
  source.Deserialize(payload.src_phrase());
  TrgPhrase target;
  target.Deserialize(payload.trg_phrase());
  const auto kv = pt_.find(source);
  const auto p = kv == pt_.end() ? PhraseOptions::const_iterator()
                                 : kv->second.find(target);
  if (kv == pt_.end() || p == kv->second.end()) {
    if (read_status_.ok()) {
      read_status_ = absl::InvalidArgumentError(absl::StrCat(
          "chart edge ", pb.id(), " names a phrase pair not in the tablet"));
    }
    return;
  }
  absl::StatusOr<float> cost =
      SavedCostToFloat(payload.score(), absl::StrCat("chart edge ", pb.id()));
  if (!cost.ok()) {
    if (read_status_.ok()) read_status_ = cost.status();
    return;
  }
  edge->src = &kv->first;
  edge->trg = &p->first;
  edge->begin = payload.span().begin();
  edge->end = payload.span().end();
  edge->cost = *cost;
  DeserializePayload(payload, edge);
}

void Chart::Serialize(ChartPB* pb) const {
  pb->Clear();
  *pb->mutable_spec() = spec_;
  pt_.Serialize(pb->mutable_pt());
  SerializeEdge(begin_edge_, pb->mutable_initial());
  SerializeEdge(end_edge_, pb->mutable_final());
  Graph::Serialize(pb->mutable_chart());
}

void Chart::ClearAll() {
  Clear();
  backbone_.clear();
  reach_.clear();
  rift_.clear();
  wall_.clear();
  max_phrase_length_ = 0;
  rift_tokens_.clear();
  pt_ = PhraseTablet();
  SetSentinelFeatures();
  begin_edge_.cost = end_edge_.cost = 0;
  begin_edge_.begin = -1;
  begin_edge_.end = 0;
  end_edge_.begin = 2147483646;
  end_edge_.end = 2147483647;
}

absl::Status Chart::CheckSpans(size_t tokens) const {
  const int64_t n = static_cast<int64_t>(tokens);
  for (const Edge* edge : Edges()) {
    const ChartEdge& item = edge->GetItem();
    const int64_t begin = item.begin;
    const int64_t end = item.end;
    // The searches index positions by span and walk nodes by position.
    if (begin < 0 || begin >= end || end > n ||
        end - begin != static_cast<int64_t>(item.src->words.size()) ||
        edge->Tail() != backbone_[begin] || edge->Head() != backbone_[end]) {
      return absl::InvalidArgumentError(absl::StrCat(
          "a chart edge spans [", begin, ", ", end, ") for a phrase of ",
          item.src->words.size(), " words over ", n,
          " tokens, or does not join the nodes of its span"));
    }
  }
  if (begin_edge_.begin != -1 || begin_edge_.end != 0 ||
      end_edge_.begin != n || end_edge_.end != n + 1) {
    return absl::InvalidArgumentError(absl::StrCat(
        "the sentinel edges span [", begin_edge_.begin, ", ", begin_edge_.end,
        ") and [", end_edge_.begin, ", ", end_edge_.end, ") over ", n,
        " tokens"));
  }
  return absl::OkStatus();
}

absl::Status Chart::Deserialize(const ChartPB& pb) {
  ClearAll();
  absl::Status status = [&]() -> absl::Status {
    absl::StatusOr<RiftTokens> tokens = RiftTokensOf(pb.spec());
    if (!tokens.ok()) return tokens.status();
    absl::StatusOr<PhraseTablet> pt = PhraseTablet::Deserialize(pb.pt());
    if (!pt.ok()) return pt.status();
    spec_ = pb.spec();
    rift_tokens_ = *std::move(tokens);
    pt_ = *std::move(pt);
    // The sentinels keep the chart's own phrases.
    for (auto [saved, edge] : {std::make_pair(&pb.initial(), &begin_edge_),
                               std::make_pair(&pb.final(), &end_edge_)}) {
      const ChartEdgePB& payload = saved->GetExtension(chart_edge);
      absl::StatusOr<float> cost =
          SavedCostToFloat(payload.score(), "chart sentinel edge");
      if (!cost.ok()) return cost.status();
      edge->begin = payload.span().begin();
      edge->end = payload.span().end();
      edge->cost = *cost;
    }
    read_status_ = absl::OkStatus();
    absl::Status read = Graph::Deserialize(pb.chart());
    if (!read.ok()) return read;
    if (!read_status_.ok()) return read_status_;
    if (!corvin_base::IsAcyclic(*this)) {
      return absl::InvalidArgumentError("the chart's graph has a cycle");
    }
    const std::vector<std::string> surface =
        GetSurfaceTokens(pt_.segment(), true);
    if (Nodes().size() != surface.size() + 1) {
      return absl::InvalidArgumentError(absl::StrCat(
          "the chart has ", Nodes().size(), " nodes for ", surface.size(),
          " tokens"));
    }
    std::vector<const Node*> order;
    TopoSort(&order);
    for (const Node* node : order) backbone_.push_back(const_cast<Node*>(node));
    absl::Status spans = CheckSpans(surface.size());
    if (!spans.ok()) return spans;
    max_phrase_length_ = 0;
    for (const auto& [source, options] : pt_) {
      max_phrase_length_ =
          std::max<int32_t>(max_phrase_length_, source.words.size());
    }
    reach_.assign(surface.size(), 0);
    ScanPhrases(surface, /*edges=*/false);
    SetSentinelFeatures();
    ReorderingConstraints(surface);
    return absl::OkStatus();
  }();
  if (!status.ok()) {
    ClearAll();
    spec_.Clear();
  }
  return status;
}

}  // namespace corvin_mt
