#include "nlp/corvin/mt/phrase_tablet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "nlp/corvin/mt/chart.pb.h"

namespace corvin_mt {
namespace {

// The shortest "%g" text that reads back as the same double.
std::string ShortestDouble(double value) {
  char buffer[40];
  for (int precision = 1; precision < 17; ++precision) {
    snprintf(buffer, sizeof(buffer), "%.*g", precision, value);
    if (strtod(buffer, nullptr) == value) return buffer;
  }
  snprintf(buffer, sizeof(buffer), "%.17g", value);
  return buffer;
}

std::vector<std::vector<uint16_t>> AlignmentRows(uint64_t packed,
                                                 size_t rows) {
  std::vector<std::vector<uint16_t>> result(rows);
  for (size_t r = 0; r < rows; ++r) {
    for (uint16_t c = 0; c < 8; ++c) {
      if ((packed >> (8 * r + c)) & 1) result[r].push_back(c);
    }
  }
  return result;
}

// Token indices in reading order: by position when asked and the positions
// form a permutation of the indices, else as they stand.
std::vector<int> TokenOrder(const nlp::Segment& segment, bool use_positions) {
  const int n = segment.tokens_size();
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  if (!use_positions) return order;
  std::vector<int> by_position(n, -1);
  for (int i = 0; i < n; ++i) {
    const int position = GetPosition(i, segment.tokens(i));
    if (position < 0 || position >= n || by_position[position] != -1) {
      LOG(WARNING) << "Reordering positions are not a permutation of the "
                   << n << " tokens; keeping the token order";
      return order;
    }
    by_position[position] = i;
  }
  return by_position;
}

}  // namespace

void SrcPhrase::Serialize(SrcPhrasePB* pb) const {
  pb->Clear();
  for (const std::string& word : words) pb->add_word(word);
}

void SrcPhrase::Deserialize(const SrcPhrasePB& pb) {
  words.assign(pb.word().begin(), pb.word().end());
}

bool operator<(const SrcPhrase& a, const SrcPhrase& b) {
  return a.words < b.words;
}

bool operator==(const SrcPhrase& a, const SrcPhrase& b) {
  return a.words == b.words;
}

void TrgPhrase::Serialize(TrgPhrasePB* pb) const {
  pb->Clear();
  for (const std::string& word : words) pb->add_word(word);
  for (const std::string& word : src_words) pb->add_src_word(word);
  ffs.Serialize(pb->mutable_ffs());
  pb->set_s2t_alignment(s2t_alignment);
  pb->set_t2s_alignment(t2s_alignment);
  pb->set_filter_reason(static_cast<TrgPhrasePB::FilterReason>(filter_reason));
}

void TrgPhrase::Deserialize(const TrgPhrasePB& pb) {
  words.assign(pb.word().begin(), pb.word().end());
  src_words.assign(pb.src_word().begin(), pb.src_word().end());
  ffs.Deserialize(pb.ffs());
  s2t_alignment = pb.s2t_alignment();
  t2s_alignment = pb.t2s_alignment();
  filter_reason = pb.filter_reason();
}

bool operator<(const TrgPhrase& a, const TrgPhrase& b) {
  if (a.words != b.words) return a.words < b.words;
  if (a.src_words != b.src_words) return a.src_words < b.src_words;
  if (a.s2t_alignment != b.s2t_alignment) {
    return a.s2t_alignment < b.s2t_alignment;
  }
  if (a.t2s_alignment != b.t2s_alignment) {
    return a.t2s_alignment < b.t2s_alignment;
  }
  return a.filter_reason < b.filter_reason;
}

bool IsFiltered(const TrgPhrasePB::FilterReason& reason) {
  return reason != TrgPhrasePB::NOT_FILTERED &&
         reason != TrgPhrasePB::REACTIVATED;
}

absl::StatusOr<float> SavedCostToFloat(double cost, absl::string_view what) {
  if (std::isfinite(cost) &&
      std::fabs(cost) > std::numeric_limits<float>::max()) {
    return absl::InvalidArgumentError(
        absl::StrCat(what, ": cost ", cost, " is outside the float range"));
  }
  return static_cast<float>(cost);
}

PhraseTablet::PhraseTablet()
    : config_(i18n::languages::UNKNOWN_LANGUAGE,
              i18n::languages::UNKNOWN_LANGUAGE) {}

PhraseTablet::PhraseTablet(const corvin_nlp::Config& config, std::string text,
                           nlp::Segment segment, const std::vector<FF>& ffs)
    : config_(config),
      text_(std::move(text)),
      segment_(std::move(segment)),
      ffs_(ffs) {}

PhraseTablet::PhraseTablet(const PhraseTabletPB& pb) : PhraseTablet() {
  absl::StatusOr<PhraseTablet> tablet = Deserialize(pb);
  CHECK(tablet.ok()) << tablet.status();
  *this = *std::move(tablet);
}

PhraseTablet::~PhraseTablet() = default;

absl::StatusOr<PhraseTablet> PhraseTablet::Deserialize(
    const PhraseTabletPB& pb) {
  absl::StatusOr<corvin_nlp::Config> config =
      corvin_nlp::Config::Parse(pb.config_label());
  if (!config.ok()) return config.status();
  PhraseTablet tablet(*config, pb.src_text(), pb.preproc(),
                      std::vector<FF>(pb.ffs().begin(), pb.ffs().end()));
  for (const PhraseTabletPB::Item& item : pb.item()) {
    SrcPhrase source;
    source.Deserialize(item.src_phrase());
    PhraseOptions& options = tablet[source];
    for (const TrgPhrasePB& option : item.trg_phrases()) {
      absl::StatusOr<float> cost =
          SavedCostToFloat(option.score(), "phrase tablet option");
      if (!cost.ok()) return cost.status();
      TrgPhrase target;
      target.Deserialize(option);
      options.emplace(std::move(target), *cost);
    }
  }
  return tablet;
}

void PhraseTablet::Serialize(PhraseTabletPB* pb) const {
  pb->Clear();
  for (const auto& [source, options] : *this) {
    PhraseTabletPB::Item* item = pb->add_item();
    source.Serialize(item->mutable_src_phrase());
    for (const auto& [target, cost] : options) {
      TrgPhrasePB* option = item->add_trg_phrases();
      target.Serialize(option);
      option->set_score(cost);
    }
  }
  pb->set_config_label(config_.label());
  pb->set_src_text(text_);
  *pb->mutable_preproc() = segment_;
  for (const FF& ff : ffs_) *pb->add_ffs() = ff;
}

std::string PhraseTablet::ToString() const {
  std::string out;
  for (const auto& [source, options] : *this) {
    for (const auto& [target, cost] : options) {
      absl::StrAppend(&out, absl::StrJoin(source.words, " "), "\t",
                      absl::StrJoin(target.words, " "));
      const std::vector<double>& values = target.ffs.dense();
      for (size_t i = 0; i < values.size(); ++i) {
        // Values beyond the descriptions print with an empty name.
        absl::StrAppend(&out, " ", i < ffs_.size() ? ffs_[i].name() : "",
                        "=", ShortestDouble(values[i]));
      }
      out += "\n";
    }
  }
  return out;
}

AlignmentMap PhraseAlignment(uint64_t packed) {
  AlignmentMap result;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if ((packed >> (8 * r + c)) & 1) result[r].insert(c);
    }
  }
  return result;
}

uint64_t PhraseAlignment(const std::vector<std::vector<uint16_t>>& rows) {
  if (rows.empty() || rows.size() > 8) return 0;
  uint64_t packed = 0;
  for (size_t r = rows.size(); r-- > 0;) {
    if (rows[r].size() > 8) return 0;
    packed <<= 8;
    for (uint16_t c : rows[r]) {
      if (c < 8) packed |= uint64_t{1} << c;
    }
  }
  return packed;
}

uint64_t PhraseAlignment(const AlignmentMap& rows) {
  uint64_t packed = 0;
  for (const auto& [r, columns] : rows) {
    if (r < 0 || r > 7) return 0;
    for (int c : columns) {
      if (c >= 0 && c < 8) packed |= uint64_t{1} << (8 * r + c);
    }
  }
  return packed;
}

uint64_t TransposeAlignment(uint64_t packed) {
  uint64_t result = 0;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if ((packed >> (8 * r + c)) & 1) result |= uint64_t{1} << (8 * c + r);
    }
  }
  return result;
}

std::vector<std::vector<uint16_t>> PhraseAlignmentS2T(const TrgPhrase& phrase) {
  if (phrase.words.size() > 8 || phrase.src_words.size() > 8) return {};
  return AlignmentRows(phrase.s2t_alignment, phrase.src_words.size());
}

std::vector<std::vector<uint16_t>> PhraseAlignmentT2S(const TrgPhrase& phrase) {
  if (phrase.words.size() > 8 || phrase.src_words.size() > 8) return {};
  return AlignmentRows(phrase.t2s_alignment, phrase.words.size());
}

int GetPosition(int i, const nlp::Token& token) {
  for (const nlp::TokenAnnotation& annotation : token.annotations()) {
    if (annotation.type() != nlp::TokenAnnotation::REORDERING) continue;
    if (annotation.labels_size() > 0 && annotation.labels(0).has_int_value()) {
      return annotation.labels(0).int_value();
    }
    return i;
  }
  return i;
}

std::vector<std::string> GetRawTokens(const nlp::Segment& segment) {
  std::vector<std::string> tokens;
  tokens.reserve(segment.tokens_size());
  for (const nlp::Token& token : segment.tokens()) tokens.push_back(token.raw());
  return tokens;
}

std::vector<std::string> GetSurfaceTokens(const nlp::Segment& segment,
                                          bool use_positions) {
  std::vector<std::string> pieces;
  for (int i : TokenOrder(segment, use_positions)) {
    for (absl::string_view piece :
         absl::StrSplit(segment.tokens(i).surface(), ' ', absl::SkipEmpty())) {
      pieces.emplace_back(piece);
    }
  }
  return pieces;
}

std::vector<const nlp::TokenAnnotation*> GetTokenAnnotations(
    const nlp::Segment& segment, nlp::TokenAnnotation::AnnotationTypes type,
    bool use_positions, bool split_on_space) {
  std::vector<const nlp::TokenAnnotation*> result;
  size_t total = 0;
  for (int i : TokenOrder(segment, use_positions)) {
    const nlp::Token& token = segment.tokens(i);
    const std::vector<absl::string_view> pieces =
        absl::StrSplit(token.surface(), split_on_space ? ' ' : '\t',
                       absl::SkipEmpty());
    total += pieces.size();
    for (const nlp::TokenAnnotation& annotation : token.annotations()) {
      if (annotation.type() == type) {
        result.resize(total, &annotation);
        break;
      }
    }
  }
  result.resize(total, nullptr);
  return result;
}

}  // namespace corvin_mt
