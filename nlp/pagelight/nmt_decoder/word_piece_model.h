// Cuts one word into sub-word symbols by greedy pair merging: the word is cut
// into basic strings (code points, or the pieces between delimiter bytes),
// each mapped to a symbol id, then adjacent pairs are merged, always the pair
// whose merged symbol has the smallest id, until no known pair is left.
// Exception words, and words fully matching an exception pattern, are never
// cut and encode to the single id -1.
//
//   nlp::WordPieceModel model;
//   if (!model.LoadFromPbStr(bytes)) ...;
//   std::vector<std::string> pieces;
//   model.EncodeSingle("word", &pieces, /*max_symbols=*/0);
//
// Loaded once, then only read: any number of threads may encode at once.
#ifndef NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_MODEL_H_
#define NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_MODEL_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"

namespace re2 {
class RE2;
}  // namespace re2

namespace nlp {

class WordPieceModelPB;

// "U+%04X" of the first code point of a non-empty text.
std::string uplus(absl::string_view text);

class WordPieceModel {
 public:
  using SymbolPair = std::pair<int32_t, int32_t>;

  WordPieceModel();
  ~WordPieceModel();
  WordPieceModel(const WordPieceModel&) = delete;
  WordPieceModel& operator=(const WordPieceModel&) = delete;

  // Parses a serialised WordPieceModelPB and loads it. Unparsable bytes
  // leave the model as it was. A model whose tables contradict each other
  // (an id without a symbol, a repeated pair or exception word) is refused
  // with an error log; the model is then unusable.
  bool LoadFromPbStr(absl::string_view model_pb_str);
  // Replaces every table by the message's content.
  bool InitFromPb(const WordPieceModelPB& pb);
  void SetRegexExceptions(const std::vector<std::string>& regex_exceptions);

  // Every symbol (text, number), in no particular order; false when none.
  bool GetSymbolVec(std::vector<std::pair<std::string, int64_t>>* symbolvec) const;
  bool GetSymbolVec(std::vector<std::string>* symbolvec) const;

  bool IsMatchingAnyExceptions(absl::string_view word) const;
  void GetBasicStrings(absl::string_view word, std::vector<std::string>* s) const;
  // Basic symbol ids; [-1] for an exception word. False at the first basic
  // string without a symbol (the ids before it stay in `output`).
  bool EncodeSingleBasic(absl::string_view word,
                         std::vector<int32_t>* output) const;
  // Merged symbol ids; only merges whose id is below `max_symbols` count,
  // 0 meaning no limit.
  bool EncodeSingle(absl::string_view word, std::vector<int32_t>* output,
                    int max_symbols) const;
  // Merged symbol texts; the word itself for an exception word.
  bool EncodeSingle(absl::string_view word, std::vector<std::string>* output,
                    int max_symbols) const;
  // One left-to-right merge pass; occurrences never overlap. True when
  // something was replaced. Every pair must be in the merge table.
  bool ReplaceSymbolPair(std::vector<int32_t>* output,
                         const SymbolPair& pair) const;
  bool ReplaceSymbolPairs(std::vector<int32_t>* output,
                          const absl::flat_hash_set<SymbolPair>& pairs) const;

 private:
  // The text of a symbol id, or null.
  const std::string* SymbolText(int32_t id) const;

  int32_t spare_number_ = 0;
  absl::flat_hash_map<std::string, int32_t> string2symbol_;
  absl::flat_hash_map<int32_t, std::pair<std::string, int64_t>> symbolset_;
  absl::flat_hash_map<SymbolPair, int32_t> symbolpairset_;
  std::string basic_delimiters_;
  std::set<std::string> exceptions_;
  std::vector<std::string> regex_exceptions_;
  std::vector<std::unique_ptr<re2::RE2>> regexes_;
};

}  // namespace nlp

#endif  // NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_MODEL_H_
