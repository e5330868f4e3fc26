// Japanese transliteration models and texts. The first byte picks:
//   even  a "model.data" handle for the engine: the next two bytes give the
//         length (little-endian, mod 4096) of a text that follows, the
//         rest is the model; the engine is created from the handle and,
//         when it comes up, romanises the text;
//   odd   a text for the tokenizer over a small writer-made model: the next
//         byte gives up to three constraints (two bytes each: type, begin),
//         the rest is the text.
// Models sit in heap blocks of exactly their size, so a sanitizer build
// sees any read past them. Properties: creation fails only with the
// tokenizer's message; the tokenizer refuses a text or returns segments
// that spell it exactly, in paths of non-decreasing cost.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer_testing.h"
#include "nlp/sweet/translit/api/yomira_transliterate_model.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace {

using ::i18n_yomira::tokenizer::JapaneseTokenizer;
using ::i18n_yomira::tokenizer::SegmentationConstraint;

class BytesHandle : public wordferry::device::mt::embedded::FileHandle {
 public:
  explicit BytesHandle(absl::string_view bytes) : copy_(bytes) {}
  const void* data() const override { return copy_.view().data(); }
  uint64_t length() const override { return copy_.view().size(); }

 private:
  lw_fuzz::ExactCopy copy_;
};

void CheckEngine(lw_fuzz::FuzzInput* input) {
  const size_t low = input->Byte();
  const size_t text_length = (low | input->Byte() << 8) % 4096;
  std::string text;
  while (text.size() < text_length && !input->empty()) {
    text += static_cast<char>(input->Byte());
  }
  translit::api::TranslitModelConfig config;
  config.model_files.emplace(translit::api::kYomiraModelFileName,
                             std::make_shared<BytesHandle>(input->TakeRest()));
  auto engine = translit::api::CreateYomiraTransliterateModel("ja", config, "");
  if (!engine.ok()) {
    CHECK(absl::StartsWith(engine.status().message(),
                           "Serialized binary image is broken: size = "))
        << engine.status();
    return;
  }
  (*engine)->GetTransliteration(text, false);
}

const JapaneseTokenizer& SmallTokenizer() {
  namespace yt = ::i18n_yomira::tokenizer;
  static const JapaneseTokenizer* const tokenizer = [] {
    static std::unique_ptr<yt::AlignedModelBytes> bytes;
    auto created = yt::CreateTestTokenizer(
        yt::SmallTokenizerModel(
            {{"東京", "とうきょう", 100, yt::kTestNounId, yt::kTestNounId},
             {"東", "ひがし", 300, yt::kTestNounId, yt::kTestNounId},
             {"京", "きょう", 300, yt::kTestNounId, yt::kTestNounId},
             {"日本", "にほん", 100, yt::kTestNounId, yt::kTestNounId, 2},
             {"は", "は", 10, yt::kTestParticleId, yt::kTestParticleId},
             {"個", "こ", 10, yt::kTestCounterSuffixId,
              yt::kTestCounterSuffixId}}),
        &bytes);
    CHECK(created.ok()) << created.status();
    return created->release();
  }();
  return *tokenizer;
}

void CheckTokenizer(lw_fuzz::FuzzInput* input) {
  std::vector<SegmentationConstraint> constraints(input->Byte() % 4);
  for (SegmentationConstraint& constraint : constraints) {
    const uint8_t type = input->Byte();
    constraint.type = type % 3;
    constraint.begin = input->Byte();
    constraint.length = type / 3 % 8;
    constraint.reading = type & 0x80 ? "とう" : "ひがしきょう";
  }
  const std::string text(input->TakeRest());
  auto paths = SmallTokenizer().ParseNBest(text, constraints);
  if (paths == nullptr) {
    CHECK(text.empty() || text.size() > 2048);
    return;
  }
  int previous_cost = -1;
  std::vector<i18n_yomira::tokenizer::Node> nodes;
  for (int n = 0; n < 3 && !paths->Done(); ++n, paths->Next()) {
    CHECK_GE(paths->cost(), previous_cost);
    previous_cost = paths->cost();
    paths->Get(&nodes);
    std::string spelled;
    for (const auto& node : nodes) spelled += node.surface;
    CHECK_EQ(spelled, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  if (input.Byte() % 2 == 0) {
    CheckEngine(&input);
  } else {
    CheckTokenizer(&input);
  }
  return 0;
}
