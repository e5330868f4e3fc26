// The Japanese tokenizer: segments UTF-8 text over a word lattice built
// from a dictionary, a connection-cost matrix and generated nodes (katakana
// runs, unknown words, kanji numbers, constrained readings), and returns
// the cheapest segmentations with their readings and part-of-speech
// strings.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

// The longest text in bytes that a parse accepts.
ABSL_DECLARE_FLAG(int32_t, japanese_tokenizer_max_input_byte_length);

namespace i18n_yomira {
namespace dictionary {
class SystemDictionaryCodecInterface;
}  // namespace dictionary

namespace tokenizer {

struct EmbeddedDataSet;

struct SegmentationConstraint {
  enum Type {
    // No word crosses `begin`.
    CONSTRAINT_BOUNDARY = 0,
    // No word starts and no dictionary word ends at `begin` (never at 0).
    CONSTRAINT_NO_BOUNDARY = 1,
    // [begin, begin + length) reads `reading`.
    CONSTRAINT_READING = 2,
  };

  int32_t type = CONSTRAINT_BOUNDARY;
  size_t begin = 0;
  size_t length = 0;
  std::string reading;
};

// One segment of a parse.
struct Node {
  std::string surface;
  std::string reading;
  std::string left_pos;
  std::string right_pos;
};

enum TokenType { TOKEN_UNKNOWN = 0, TOKEN_NUMBER = 1, TOKEN_KNOWN = 2 };

class BestPathIterator;

class JapaneseTokenizer {
 public:
  class Impl;
  using Codec = dictionary::SystemDictionaryCodecInterface;

  // Tokenizers over a data set, a serialised data set (4-byte aligned) or
  // a data-set file; the data must outlive the tokenizer. The tokenizer
  // owns `codec`. Data that cannot be loaded gives an error status.
  static absl::StatusOr<std::unique_ptr<JapaneseTokenizer>> Create(
      const EmbeddedDataSet& data_set, std::unique_ptr<Codec> codec);
  static absl::StatusOr<std::unique_ptr<JapaneseTokenizer>> Create(
      const char* image, size_t size, std::unique_ptr<Codec> codec);
  static absl::StatusOr<std::unique_ptr<JapaneseTokenizer>> Create(
      const std::string& file_name, std::unique_ptr<Codec> codec);

  JapaneseTokenizer();
  JapaneseTokenizer(const JapaneseTokenizer&) = delete;
  JapaneseTokenizer& operator=(const JapaneseTokenizer&) = delete;
  virtual ~JapaneseTokenizer();

  // Replace the data; false (logged) when it cannot be loaded.
  bool Init(const EmbeddedDataSet& data_set, std::unique_ptr<Codec> codec);
  bool Init(const char* image, size_t size, std::unique_ptr<Codec> codec);
  bool Init(const std::string& file_name, std::unique_ptr<Codec> codec);

  // The best segmentation; false for an empty or too long text or when no
  // path exists (`out` is then untouched). Constraints sorted by `begin`.
  bool Parse(absl::string_view text,
             const std::vector<SegmentationConstraint>& constraints,
             std::vector<Node>* out) const;
  // Segmentations from the cheapest up, standing on the first; null for an
  // empty or too long text.
  std::unique_ptr<BestPathIterator> ParseNBest(
      absl::string_view text,
      const std::vector<SegmentationConstraint>& constraints) const;

  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

class BestPathIterator {
 public:
  class Impl;

  // `tokenizer` must outlive the iterator.
  explicit BestPathIterator(const JapaneseTokenizer::Impl* tokenizer);
  BestPathIterator(const BestPathIterator&) = delete;
  BestPathIterator& operator=(const BestPathIterator&) = delete;
  ~BestPathIterator();

  // Builds and searches the lattice and moves to the first path; false
  // (logged) for an empty or too long text.
  bool Init(absl::string_view text,
            const std::vector<SegmentationConstraint>& constraints);

  bool Done() const;
  // The current path's segments; not when Done().
  void Get(std::vector<Node>* out) const;
  void Next();
  // The current path's total cost; not when Done().
  int cost() const;

 private:
  std::unique_ptr<Impl> impl_;
};

// `value` with every "|"-separated part cut before its last "_" (the
// accent marks of dictionary readings).
void RemoveAccentInfo(absl::string_view value, std::string* out);
std::string RemoveAccentInfo(absl::string_view value);

// One node per "|"-separated part of each reading; parts after the first
// have the surface "*".
void SplitNodes(const std::vector<Node>& in, std::vector<Node>* out);

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_H_
