// Reverse conversion: written Japanese (kanji, kana, Latin letters,
// digits) back to its reading, through the Japanese tokenizer over a
// reverse dictionary (written forms as keys, readings as values). Runs of
// digits and of Latin letters are kept in one piece.
#ifndef I18N_CJK_JA_I18N_YOMIRA_REVERSE_CONVERTER_JAPANESE_REVERSE_CONVERTER_H_
#define I18N_CJK_JA_I18N_YOMIRA_REVERSE_CONVERTER_JAPANESE_REVERSE_CONVERTER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer.h"

namespace i18n_yomira {

struct ResultSegment {
  std::string reading;
  std::string surface;
  std::string left_pos;
  std::string right_pos;
};

class JapaneseReverseConverterInterface {
 public:
  virtual ~JapaneseReverseConverterInterface() = default;

  // Appends the reading of the whole text; false (nothing appended) for an
  // empty or too long text or one without a path.
  virtual bool ReverseConvert(const std::string& text,
                              std::vector<std::string>* results) const = 0;
  // Appends up to `count` segmentations, best first; false only when the
  // text cannot be parsed at all.
  virtual bool ReverseConvertToSegments(
      const std::string& text, int count,
      std::vector<std::vector<ResultSegment>>* results) const = 0;
  virtual bool ReverseConvertToSegments(
      const std::string& text,
      std::vector<std::vector<ResultSegment>>* results) const = 0;
};

class JapaneseReverseConverterImpl : public JapaneseReverseConverterInterface {
 public:
  // Converters over a data set, a data-set file or a serialised data set
  // (4-byte aligned); the data must outlive the converter. Data that cannot
  // be loaded gives the tokenizer's error status.
  static absl::StatusOr<std::unique_ptr<JapaneseReverseConverterImpl>> Create(
      const tokenizer::EmbeddedDataSet& data_set);
  static absl::StatusOr<std::unique_ptr<JapaneseReverseConverterImpl>> Create(
      const std::string& file_name);
  static absl::StatusOr<std::unique_ptr<JapaneseReverseConverterImpl>> Create(
      const char* image, size_t size);

  bool ReverseConvert(const std::string& text,
                      std::vector<std::string>* results) const override;
  bool ReverseConvertToSegments(
      const std::string& text, int count,
      std::vector<std::vector<ResultSegment>>* results) const override;
  bool ReverseConvertToSegments(
      const std::string& text,
      std::vector<std::vector<ResultSegment>>* results) const override;

 private:
  explicit JapaneseReverseConverterImpl(
      std::unique_ptr<tokenizer::JapaneseTokenizer> tokenizer);
  static absl::StatusOr<std::unique_ptr<JapaneseReverseConverterImpl>> Over(
      absl::StatusOr<std::unique_ptr<tokenizer::JapaneseTokenizer>> tokenizer);

  std::unique_ptr<tokenizer::JapaneseTokenizer> tokenizer_;
};

// A no-boundary constraint before every character that continues a run of
// digits or of Latin letters (ASCII or full-width).
std::vector<tokenizer::SegmentationConstraint>
CreateConstraintForConsecutiveAlphanumeric(absl::string_view text);

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_REVERSE_CONVERTER_JAPANESE_REVERSE_CONVERTER_H_
