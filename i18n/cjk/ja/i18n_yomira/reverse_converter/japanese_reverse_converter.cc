#include "i18n/cjk/ja/i18n_yomira/reverse_converter/japanese_reverse_converter.h"

#include <algorithm>
#include <utility>

#include "i18n/cjk/ja/i18n_yomira/base/util.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"

namespace i18n_yomira {

using tokenizer::JapaneseTokenizer;
using tokenizer::ReverseDictionaryCodec;
using tokenizer::SegmentationConstraint;

std::vector<SegmentationConstraint> CreateConstraintForConsecutiveAlphanumeric(
    absl::string_view text) {
  std::vector<SegmentationConstraint> constraints;
  // Outside every script, so the first character never continues a run.
  int previous = -1;
  size_t position = 0;
  while (position < text.size()) {
    size_t length = 0;
    const char32 c = Util::UTF8ToUCS4(text.data() + position,
                                      text.data() + text.size(), &length);
    if (length == 0) break;
    const Util::ScriptType script = Util::GetScriptType(c);
    if ((previous == Util::SCRIPT_NUMBER ||
         previous == Util::SCRIPT_ALPHABET) &&
        script == previous) {
      SegmentationConstraint constraint;
      constraint.type = SegmentationConstraint::CONSTRAINT_NO_BOUNDARY;
      constraint.begin = position;
      constraints.push_back(std::move(constraint));
    }
    previous = script;
    position += length;
  }
  return constraints;
}

JapaneseReverseConverterImpl::JapaneseReverseConverterImpl(
    std::unique_ptr<JapaneseTokenizer> tokenizer)
    : tokenizer_(std::move(tokenizer)) {}

absl::StatusOr<std::unique_ptr<JapaneseReverseConverterImpl>>
JapaneseReverseConverterImpl::Over(
    absl::StatusOr<std::unique_ptr<JapaneseTokenizer>> tokenizer) {
  if (!tokenizer.ok()) return tokenizer.status();
  return std::unique_ptr<JapaneseReverseConverterImpl>(
      new JapaneseReverseConverterImpl(*std::move(tokenizer)));
}

absl::StatusOr<std::unique_ptr<JapaneseReverseConverterImpl>>
JapaneseReverseConverterImpl::Create(
    const tokenizer::EmbeddedDataSet& data_set) {
  return Over(JapaneseTokenizer::Create(
      data_set, std::make_unique<ReverseDictionaryCodec>()));
}

absl::StatusOr<std::unique_ptr<JapaneseReverseConverterImpl>>
JapaneseReverseConverterImpl::Create(const std::string& file_name) {
  return Over(JapaneseTokenizer::Create(
      file_name, std::make_unique<ReverseDictionaryCodec>()));
}

absl::StatusOr<std::unique_ptr<JapaneseReverseConverterImpl>>
JapaneseReverseConverterImpl::Create(const char* image, size_t size) {
  return Over(JapaneseTokenizer::Create(
      image, size, std::make_unique<ReverseDictionaryCodec>()));
}

bool JapaneseReverseConverterImpl::ReverseConvert(
    const std::string& text, std::vector<std::string>* results) const {
  std::vector<tokenizer::Node> nodes;
  if (!tokenizer_->Parse(text, CreateConstraintForConsecutiveAlphanumeric(text),
                         &nodes)) {
    return false;
  }
  // Accent marks of the dictionary stay in the reading.
  std::string reading;
  for (const tokenizer::Node& node : nodes) reading += node.reading;
  results->push_back(std::move(reading));
  return true;
}

bool JapaneseReverseConverterImpl::ReverseConvertToSegments(
    const std::string& text, int count,
    std::vector<std::vector<ResultSegment>>* results) const {
  std::unique_ptr<tokenizer::BestPathIterator> paths = tokenizer_->ParseNBest(
      text, CreateConstraintForConsecutiveAlphanumeric(text));
  if (paths == nullptr) return false;
  std::vector<tokenizer::Node> nodes;
  for (int n = 0; n < count && !paths->Done(); ++n, paths->Next()) {
    paths->Get(&nodes);
    std::vector<ResultSegment> segments;
    segments.reserve(nodes.size());
    for (tokenizer::Node& node : nodes) {
      segments.push_back({std::move(node.reading), std::move(node.surface),
                          std::move(node.left_pos), std::move(node.right_pos)});
    }
    results->push_back(std::move(segments));
  }
  return true;
}

bool JapaneseReverseConverterImpl::ReverseConvertToSegments(
    const std::string& text,
    std::vector<std::vector<ResultSegment>>* results) const {
  return ReverseConvertToSegments(text, 1, results);
}

}  // namespace i18n_yomira
