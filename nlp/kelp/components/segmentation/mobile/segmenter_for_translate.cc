#include "nlp/kelp/components/segmentation/mobile/segmenter_for_translate.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/callback.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/segmentation/mobile/model_provider.h"
#include "nlp/kelp/components/segmentation/mobile/word_segmenter.h"
#include "nlp/kelp/mobile/sentence.pb.h"
#include "util/registration/registerer.h"
#include "util/ztl/map_util.h"

namespace nlp_kelp {
namespace mobile {
namespace {

constexpr char kStaticDataProviderName[] = "model-provider-from-static-data";

const char* AsText(const uint8_t* bytes) {
  return reinterpret_cast<const char*>(bytes);
}

// Entry k of the list gets id k; the keys point into the list.
void FillVocabulary(const char* merged_tokens,
                    absl::flat_hash_map<absl::string_view, int32_t>* map) {
  int32_t id = 0;
  for (const char* entry = merged_tokens; *entry != '\0';
       entry += std::strlen(entry) + 1) {
    ztl::InsertOrDie(map, absl::string_view(entry), id++);
  }
}

}  // namespace

CJKTCharacterMap::CJKTCharacterMap()
    : CJKTCharacterMap(AsText(BuiltInSegmenterModelTables().char_tokens)) {}

CJKTCharacterMap::CJKTCharacterMap(const char* merged_tokens) {
  FillVocabulary(merged_tokens, this);
}

CJKTCharBigramMap::CJKTCharBigramMap()
    : CJKTCharBigramMap(AsText(BuiltInSegmenterModelTables().bigram_tokens)) {}

CJKTCharBigramMap::CJKTCharBigramMap(const char* merged_tokens) {
  FillVocabulary(merged_tokens, this);
}

SegmenterParams::SegmenterParams()
    : SegmenterParams(BuiltInSegmenterModelTables()) {}

SegmenterParams::SegmenterParams(const SegmenterModelTables& tables)
    : embeddings_weights_{tables.embeddings_weights[0],
                          tables.embeddings_weights[1]},
      embeddings_quant_scales_{
          reinterpret_cast<const uint16_t*>(tables.embeddings_quant_scales[0]),
          reinterpret_cast<const uint16_t*>(tables.embeddings_quant_scales[1])},
      hidden_weights_{tables.hidden_weights[0], tables.hidden_weights[1]},
      hidden_bias_weights_{tables.hidden_bias_weights[0],
                           tables.hidden_bias_weights[1]},
      softmax_weights_(tables.softmax_weights),
      softmax_bias_weights_(tables.softmax_bias_weights),
      task_spec_bytes_(tables.task_spec),
      task_spec_size_(tables.task_spec_size) {}

SegmenterParams::~SegmenterParams() = default;

TaskSpec* SegmenterParams::GetTaskSpec() {
  if (task_spec_ == nullptr) {
    auto spec = std::make_unique<TaskSpec>();
    if (spec->ParseFromArray(task_spec_bytes_, task_spec_size_)) {
      task_spec_ = std::move(spec);
    }
  }
  return task_spec_.get();
}

namespace segmenter {
namespace {

// A model in the built-in layout; the built-in one is the one the program
// registers.
class ModelProviderFromStaticData : public ModelProvider {
 public:
  explicit ModelProviderFromStaticData(const SegmenterModelTables& tables)
      : params_(tables),
        char_map_(AsText(tables.char_tokens)),
        bigram_map_(AsText(tables.bigram_tokens)) {
    // Its result is not needed: without parameters the segmenter refuses
    // itself.
    params_.UpdateTaskContextParameters(&context_);
  }

  const TaskContext* GetTaskContext() const override { return &context_; }
  const EmbeddingNetworkParams* GetNnParams() const override {
    return &params_;
  }
  const CJKTCharacterMap* GetCharMap() const override { return &char_map_; }
  const CJKTCharBigramMap* GetCharBigramMap() const override {
    return &bigram_map_;
  }

 private:
  TaskContext context_;
  SegmenterParams params_;
  CJKTCharacterMap char_map_;
  CJKTCharBigramMap bigram_map_;
};

}  // namespace

std::unique_ptr<ModelProvider> NewModelProviderFromTables(
    const SegmenterModelTables& tables) {
  return std::make_unique<ModelProviderFromStaticData>(tables);
}

std::string RegisterModelProviderFromStaticData() {
  static const bool kRegistered = RegisterModelProvider(
      kStaticDataProviderName,
      NewModelProviderFromTables(BuiltInSegmenterModelTables()).release());
  return kRegistered ? kStaticDataProviderName : "";
}

}  // namespace segmenter

SegmenterForTranslate::SegmenterForTranslate()
    : BinarySegmenter(segmenter::RegisterModelProviderFromStaticData()) {}

SegmenterForTranslate::~SegmenterForTranslate() = default;

namespace {

// The segmenter as the universal preprocessor uses it: words only.
class WordSegmenterForTranslate : public WordSegmenterInterface {
 public:
  bool is_valid() const override { return segmenter_.is_valid(); }

  void Tokenize(absl::string_view text,
                std::vector<std::string>* words) const override {
    std::vector<Token*> tokens;
    segmenter_.Tokenize(text, &tokens);
    for (Token* token : tokens) {
      words->push_back(std::move(*token->mutable_word()));
      delete token;
    }
  }

 private:
  SegmenterForTranslate segmenter_;
};

WordSegmenterInterface* NewWordSegmenterForTranslate() {
  return new WordSegmenterForTranslate;
}

const auto kRegistration = util_registration::internal::RegisterStatically<
    WordSegmenterRegisterer>(kSegmenterForTranslateName, __FILE__,
                             NewPermanentCallback(
                                 &NewWordSegmenterForTranslate));

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
