// Words to word pieces and back. Adds the two marks the model knows nothing
// of: the word-start mark U+2581, put in front of every encoded word, and the
// unknown-character mark U+2585, which stands in for every character no
// symbol holds while the model encodes and is then replaced by it again.
//
//   nlp::WordPiecePreprocessor wpm;
//   if (!wpm.LoadFromPbStr(model_bytes)) ...;
//   std::vector<std::string> pieces;
//   wpm.Encode("café", &pieces);                  // "▁caf", "é"
//   nlp::WordPiecePreprocessor::UndoSegmentation(pieces);   // "café"
#ifndef NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_PREPROCESSOR_H_
#define NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_PREPROCESSOR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model.h"

namespace nlp {

// UTF-8 bytes of one code point.
std::string UnicodeCharToUTF8(int32_t code_point);

class WordPiecePreprocessor {
 public:
  static constexpr int32_t kBOWCHAR = 0x2581;
  static constexpr char kBOWSTR[] = "\xE2\x96\x81";
  static constexpr int32_t kUNKCHAR = 0x2585;
  static constexpr char kUNKSTR[] = "\xE2\x96\x85";

  WordPiecePreprocessor() = default;
  WordPiecePreprocessor(const WordPiecePreprocessor&) = delete;
  WordPiecePreprocessor& operator=(const WordPiecePreprocessor&) = delete;

  // Loads the model, then checks its marks (VerifySymbols).
  bool LoadFromPbStr(absl::string_view model_pb_str);
  // Exactly one "▅" symbol, exactly one "▁" symbol, no other symbol holding
  // U+2585; fills the set of known characters.
  bool VerifySymbols();

  // Appends the pieces of one word; never clears `pieces`.
  bool Encode(absl::string_view word, std::vector<std::string>* pieces) const;
  // Appends the pieces of every word; stops at the first failure.
  bool Encode(const std::vector<std::string>& words,
              std::vector<std::string>* pieces) const;
  // True when the piece holds U+2585 or a character no symbol holds.
  bool ContainsUnkChar(absl::string_view piece) const;
  // Joins each run of pieces holding unknown characters into one piece,
  // dropping lone "▁" pieces inside the run. True when something was joined.
  bool JoinUnkChars(std::vector<std::string>* pieces) const;

  // Rebuilds words: a piece starting with "▁" starts a word, any other piece
  // is appended to the last word. `first_pieces`, when given, receives the
  // index of each word's first piece.
  static void UndoSegmentation(const std::vector<std::string>& pieces,
                               std::vector<std::string>* tokens_after,
                               std::vector<int32_t>* first_pieces = nullptr);
  // The rebuilt words joined with single spaces.
  static std::string UndoSegmentation(const std::vector<std::string>& pieces);
  // Pieces separated by single spaces.
  static std::string UndoSegmentation(absl::string_view pieces_text);

 private:
  absl::flat_hash_set<int32_t> chars_;
  WordPieceModel model_;
};

}  // namespace nlp

#endif  // NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_PREPROCESSOR_H_
