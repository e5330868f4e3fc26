// Transliteration of text with weighted finite-state transducers, word by
// word. The alignment transducer reads the script being transliterated on
// its output side and writes the transliteration on its input side; labels
// are code points and every word is closed by the end-of-word symbol. An
// optional word list restricts the output to known words, an optional
// language model rescores whole sentences.
#ifndef INPUTMETHOD_KEYBOARD_LM_TRANSLIT_FST_TRANSLITERATOR_H_
#define INPUTMETHOD_KEYBOARD_LM_TRANSLIT_FST_TRANSLITERATOR_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "inputmethod/keyboard/lm/translit/openfst.h"

namespace nlp_fst_grammar {

inline constexpr char kDefaultEndOfWordSymbol[] = "\xEF\xBF\xBB";  // U+FFFB
inline constexpr char kDefaultOOVSymbol[] = "<UNK>";

struct WeightedTransliteration {
  std::string transliteration;  // UTF-8
  double weight = 0;            // the path's cost: lower is better
};

class FstTransliterator {
 public:
  // Fixed underlying type: an unknown value is refused, not undefined.
  enum TransliterationType : int { kShortestPath = 0, kRandomPath = 1 };

  // Creators: null when the file cannot be read as a standard vector FST.
  // `invert` swaps the transducer's sides after reading.
  static std::unique_ptr<FstTransliterator> Create(
      const std::string& path, bool invert, const std::string& eow_symbol,
      const std::string& oov_symbol, bool allow_word_split,
      bool pass_through_unknown);
  static std::unique_ptr<FstTransliterator> Create(
      const std::string& path, const std::string& eow_symbol,
      const std::string& oov_symbol, bool allow_word_split,
      bool pass_through_unknown);
  static std::unique_ptr<FstTransliterator> Create(
      std::unique_ptr<fst::StdVectorFst> align_fst,
      const std::string& eow_symbol, const std::string& oov_symbol,
      bool allow_word_split, bool pass_through_unknown);
  static std::unique_ptr<FstTransliterator> CreateWithWordlist(
      std::unique_ptr<fst::StdVectorFst> align_fst,
      std::unique_ptr<fst::StdVectorFst> wordlist_fst,
      const std::string& eow_symbol, const std::string& oov_symbol,
      bool allow_word_split, bool pass_through_unknown);
  static std::unique_ptr<FstTransliterator> CreateWithLanguageModel(
      std::unique_ptr<fst::StdVectorFst> align_fst,
      std::unique_ptr<fst::StdVectorFst> lm_fst,
      const std::string& eow_symbol, const std::string& oov_symbol,
      bool allow_word_split, bool pass_through_unknown);

  // Any sequence of the table's words (keys below 1 skipped), each closed by
  // `eow_symbol`; `labelled` maps word keys to the words' characters.
  static std::unique_ptr<fst::StdVectorFst> MakeWordlistFst(
      const fst::SymbolTable& symbols, bool labelled,
      const std::string& eow_symbol);
  static std::unique_ptr<fst::StdVectorFst> MakeWordlistFst(
      const absl::flat_hash_set<std::string>& words,
      const std::string& eow_symbol);

  // `align_fst` must not be null and is used as given (the creators prepare
  // it); `eow_symbol` must be one code point.
  FstTransliterator(std::unique_ptr<fst::StdVectorFst> align_fst,
                    std::unique_ptr<fst::StdVectorFst> wordlist_fst,
                    absl::string_view eow_symbol, absl::string_view oov_symbol,
                    std::unique_ptr<fst::StdVectorFst> lm_fst,
                    bool allow_word_split, bool pass_through_unknown);
  FstTransliterator(const FstTransliterator&) = delete;
  FstTransliterator& operator=(const FstTransliterator&) = delete;
  virtual ~FstTransliterator();

  // The best transliteration; false, leaving `*result` alone, when there is
  // none. A prune threshold > 0 drops candidates costing more than that above
  // the best, a per-word n-best > 0 keeps that many candidates per word,
  // threads > 1 prunes word lattices before removing their epsilons.
  virtual bool TransliterateString(const std::string& text,
                                   WeightedTransliteration* result,
                                   double prune_threshold, int per_word_nbest,
                                   int threads) const;
  virtual bool TransliterateString(absl::string_view text,
                                   WeightedTransliteration* result,
                                   double prune_threshold) const;
  virtual bool TransliterateString(absl::string_view text,
                                   WeightedTransliteration* result) const;

  // Up to `n` transliterations in the order of the n-best result's paths.
  std::vector<WeightedTransliteration> TransliterateStringNBest(
      const std::string& text, int n, bool unique, double prune_threshold,
      int per_word_nbest, int threads) const;
  // The best transliteration, or {default_text, largest double}.
  WeightedTransliteration TransliterateStringWithDefault(
      const std::string& text, const std::string& default_text,
      double prune_threshold, int per_word_nbest, int threads) const;

  // One transliteration drawn by the transducer's weights; the text is one
  // word. Without a path: `*output` := `default_text` (true), or false when
  // that is empty.
  bool RandomTransliteration(const std::string& text, std::string* output,
                             const std::string& default_text) const;
  // The best or a random path as "source;target" pairs, "#" for an empty
  // side. Without a path: text + ";" + `default_text`.
  bool TransliterateToAlignment(const std::string& text, std::string* output,
                                const std::string& default_text,
                                TransliterationType path_type) const;
  // Writes the linear `path` (appending to `*output`).
  bool CreateTranslitString(const std::string& text,
                            const fst::StdVectorFst& path, bool alignment,
                            std::string* output,
                            const std::string& default_text) const;

  // For tests and diagnostics.
  const std::vector<int>& oov_labels() const { return oov_labels_; }
  const fst::StdVectorFst* wordlist_fst() const { return wordlist_fst_.get(); }

 private:
  void PruneUnneededWordlistEntries();
  // The lattice of one word after the word list, pruning and n-best steps;
  // empty when the word has no transliteration.
  fst::StdVectorFst WordLattice(const std::string& word,
                                double prune_threshold, int per_word_nbest,
                                int threads) const;
  std::string PathText(const std::vector<int>& labels,
                       const std::vector<absl::string_view>& input_words) const;

  std::unique_ptr<fst::StdVectorFst> align_fst_;
  std::unique_ptr<fst::StdVectorFst> wordlist_fst_;
  std::unique_ptr<fst::StdVectorFst> lm_fst_;
  std::string eow_symbol_;
  std::string oov_symbol_;
  std::vector<int> oov_labels_;
  bool pass_through_unknown_;
  bool allow_word_split_;
};

}  // namespace nlp_fst_grammar

#endif  // INPUTMETHOD_KEYBOARD_LM_TRANSLIT_FST_TRANSLITERATOR_H_
