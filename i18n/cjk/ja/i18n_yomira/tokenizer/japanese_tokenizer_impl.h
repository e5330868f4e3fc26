// The inside of the Japanese tokenizer: its loaded tables, lattice
// building and forward search. For the tokenizer, its iterator and tests.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_IMPL_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_IMPL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/base/mmap.h"
#include "i18n/cjk/ja/i18n_yomira/converter/node.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec_interface.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/embedded_data_set.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/kanji_number_parser.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/pos_matcher.h"

namespace i18n_yomira {

class Connector;
class Lattice;

namespace tokenizer {

// Word costs of the nodes the tokenizer makes itself.
constexpr int32_t kUnknownWordCost = 100000;
constexpr int32_t kReadingFallbackCost = 8388607;
constexpr int32_t kFirstKanjiNumberPartCost = 550;
// The highest cost of a path.
constexpr int32_t kMaxPathCost = 1073741823;
// Added after the sentence start to the words of range list 0.
constexpr int32_t kSentenceStartPenalty = 1151;

class JapaneseTokenizer::Impl {
 public:
  using ConstraintSlice = ArraySlice<SegmentationConstraint>;

  Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();

  // Loading, once per Impl; false (logged) on failure.
  bool InitFromFile(const std::string& file_name, std::unique_ptr<Codec> codec);
  bool InitFromBuffer(const char* bytes, size_t size,
                      std::unique_ptr<Codec> codec);
  bool InitFromEmbeddedDataSet(const EmbeddedDataSet& data_set,
                               std::unique_ptr<Codec> codec);

  // Fills `lattice` for `text` (at most Lattice::kMaxKeyLength bytes).
  void MakeLattice(absl::string_view text,
                   const std::vector<SegmentationConstraint>& constraints,
                   Lattice* lattice) const;
  void MakeSubLattice(absl::string_view text, size_t begin, size_t end,
                      ConstraintSlice constraints, Lattice* lattice) const;
  void MakeSubLatticeForReading(absl::string_view text, size_t begin,
                                size_t end, absl::string_view reading,
                                Lattice* lattice) const;
  void InsertDictionaryNodes(absl::string_view text, size_t begin, size_t end,
                             ConstraintSlice constraints,
                             Lattice* lattice) const;
  void InsertGenerativeKanjiNumberNodes(absl::string_view text, size_t begin,
                                        size_t end, ConstraintSlice constraints,
                                        Lattice* lattice) const;
  void InsertNodesForReading(absl::string_view text, size_t begin, size_t end,
                             absl::string_view reading, Lattice* lattice) const;
  void FindBestPathForReading(size_t begin, size_t end,
                              absl::string_view reading,
                              Lattice* lattice) const;

  int GetTransitionCost(int rid, int lid) const;
  void AssignKanjiNumberPosId(i18n_yomira::Node* node) const;
  // Forward costs of every node.
  void Viterbi(Lattice* lattice) const;

  bool Parse(absl::string_view text,
             const std::vector<SegmentationConstraint>& constraints,
             std::vector<Node>* out) const;
  std::unique_ptr<BestPathIterator> ParseNBest(
      absl::string_view text,
      const std::vector<SegmentationConstraint>& constraints) const;
  TokenType GetNodeType(const i18n_yomira::Node& node) const;
  // Writes nothing for ids beyond the part-of-speech strings.
  void PrintPosStrings(const i18n_yomira::Node& node, std::string* left,
                       std::string* right) const;

  uint16_t number_id() const { return number_id_; }
  uint16_t kanji_number_id() const { return kanji_number_id_; }
  uint16_t counter_suffix_id() const { return counter_suffix_id_; }
  uint16_t unknown_id() const { return unknown_id_; }

 private:
  // Whether `id` lies in one of the ranges of list `list`.
  bool InRangeList(size_t list, uint16_t id) const;
  // A node of the unknown word at `pos`, swallowing no-boundary positions.
  i18n_yomira::Node* NewUnknownWordNode(absl::string_view text, size_t pos,
                                        size_t end, ConstraintSlice constraints,
                                        Lattice* lattice) const;

  std::unique_ptr<Connector> connector_;
  Dictionary dictionary_;
  std::unique_ptr<Codec> codec_;
  std::vector<absl::string_view> pos_strings_;
  std::vector<const POSMatcher::Range*> pos_ranges_;
  uint16_t number_id_ = 0;
  uint16_t kanji_number_id_ = 0;
  absl::flat_hash_map<std::string, uint16_t> unit_ids_;
  uint16_t counter_suffix_id_ = 0;
  uint16_t unknown_id_ = 0;
  EmbeddedMap<absl::string_view, absl::string_view>
      counter_suffix_pronunciation_types_;
  std::unique_ptr<KanjiNumberParser> kanji_number_parser_;
  Mmap mmap_;
  std::unique_ptr<AllocatedDataSet> allocated_data_set_;
};

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_IMPL_H_
