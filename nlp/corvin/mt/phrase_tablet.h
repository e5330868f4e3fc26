// The phrase options of one source sentence: source phrases mapped to their
// target phrases and costs, with the sentence's configuration, text,
// preprocessed segment and feature descriptions; the packed 8 x 8 word
// alignments of target phrases; token readers of a preprocessed segment.
#ifndef NLP_CORVIN_MT_PHRASE_TABLET_H_
#define NLP_CORVIN_MT_PHRASE_TABLET_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "nlp/corvin/base/hybrid_vector.h"
#include "nlp/corvin/mt/ff_spec.pb.h"
#include "nlp/corvin/mt/mt_graph.pb.h"
#include "nlp/corvin/nlp/config.h"
#include "nlp/protos/segment.pb.h"

namespace corvin_mt {

class PhraseTabletPB;

struct SrcPhrase {
  std::vector<std::string> words;

  void Serialize(SrcPhrasePB* pb) const;
  void Deserialize(const SrcPhrasePB& pb);
};

// Word lists compared lexicographically, each word bytewise.
bool operator<(const SrcPhrase& a, const SrcPhrase& b);
bool operator==(const SrcPhrase& a, const SrcPhrase& b);

struct TrgPhrase {
  std::vector<std::string> words;
  // The source side of the pair as this option sees it.
  std::vector<std::string> src_words;
  // One value per value of the tablet's feature descriptions.
  corvin_base::HybridVectorT<unsigned long long, double> ffs;
  uint64_t s2t_alignment = 0;
  uint64_t t2s_alignment = 0;
  int32_t filter_reason = TrgPhrasePB::NOT_FILTERED;

  // The cost (field 6) stays outside the phrase.
  void Serialize(TrgPhrasePB* pb) const;
  void Deserialize(const TrgPhrasePB& pb);
};

// By target words, source words, the two alignments (unsigned) and the
// filter reason; the feature values take no part.
bool operator<(const TrgPhrase& a, const TrgPhrase& b);

// False only for NOT_FILTERED and REACTIVATED.
bool IsFiltered(const TrgPhrasePB::FilterReason& reason);

using PhraseOptions = std::map<TrgPhrase, float>;

// A saved cost (a double) as the float the tables hold; INVALID_ARGUMENT,
// naming `what`, for a finite value beyond the float range, whose
// conversion would be undefined. Infinities and NaN pass unchanged.
absl::StatusOr<float> SavedCostToFloat(double cost, absl::string_view what);

class PhraseTablet : public std::map<SrcPhrase, PhraseOptions> {
 public:
  // No options, an unknown language pair.
  PhraseTablet();
  PhraseTablet(const corvin_nlp::Config& config, std::string text,
               nlp::Segment segment, const std::vector<FF>& ffs);
  // Stops the process when the message's configuration does not parse.
  explicit PhraseTablet(const PhraseTabletPB& pb);
  PhraseTablet(const PhraseTablet&) = default;
  PhraseTablet& operator=(const PhraseTablet&) = default;
  PhraseTablet(PhraseTablet&&) = default;
  PhraseTablet& operator=(PhraseTablet&&) = default;
  ~PhraseTablet();

  // INVALID_ARGUMENT when the configuration id string does not parse. Of
  // two equal options the first is kept.
  static absl::StatusOr<PhraseTablet> Deserialize(const PhraseTabletPB& pb);
  void Serialize(PhraseTabletPB* pb) const;

  // One line per option: "<source words>\t<target words>" and
  // " <description name>=<value>" per dense feature value.
  std::string ToString() const;

  const corvin_nlp::Config& config() const { return config_; }
  const std::string& text() const { return text_; }
  const nlp::Segment& segment() const { return segment_; }
  // Hands the segment over, leaving an empty one.
  nlp::Segment TakeSegment() { return std::move(segment_); }
  const std::vector<FF>& ffs() const { return ffs_; }

 private:
  corvin_nlp::Config config_;
  std::string text_;
  nlp::Segment segment_;
  std::vector<FF> ffs_;
};

// Packed alignments: byte i is row i, bit j of it column j.
using AlignmentMap = std::map<int, std::set<int>>;
AlignmentMap PhraseAlignment(uint64_t packed);
// 0 for no rows, more than 8 rows or a row of more than 8 columns; columns
// of 8 or more set nothing.
uint64_t PhraseAlignment(const std::vector<std::vector<uint16_t>>& rows);
// 0 when a row lies outside 0..7; columns outside 0..7 set nothing.
uint64_t PhraseAlignment(const AlignmentMap& rows);
uint64_t TransposeAlignment(uint64_t packed);
// One row per source (target) word, empty when a side has more than 8
// words.
std::vector<std::vector<uint16_t>> PhraseAlignmentS2T(const TrgPhrase& phrase);
std::vector<std::vector<uint16_t>> PhraseAlignmentT2S(const TrgPhrase& phrase);

// The token's reordered position: the first label's integer of its first
// REORDERING annotation, else `i`.
int GetPosition(int i, const nlp::Token& token);
std::vector<std::string> GetRawTokens(const nlp::Segment& segment);
// Surface texts in token (or reordered) order, split on spaces. Positions
// that are not a permutation of the token indices are ignored (logged).
std::vector<std::string> GetSurfaceTokens(const nlp::Segment& segment,
                                          bool use_positions);
// One entry per surface piece; a token without an annotation of the type
// takes the next annotated token's; pieces after the last annotated token
// get null.
std::vector<const nlp::TokenAnnotation*> GetTokenAnnotations(
    const nlp::Segment& segment, nlp::TokenAnnotation::AnnotationTypes type,
    bool use_positions, bool split_on_space);

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_PHRASE_TABLET_H_
