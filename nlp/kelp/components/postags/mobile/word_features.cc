#include "nlp/kelp/components/postags/mobile/word_features.h"

#include <algorithm>
#include <string>

#include "nlp/kelp/components/common/mobile/hash.h"
#include "nlp/kelp/components/common/mobile/lite_logging.h"
#include "nlp/kelp/components/common/mobile/workspace.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"
#include "nlp/kelp/mobile/sentence.pb.h"
#include "util/utf8/internal/unicodeprops.h"

namespace nlp_kelp {
namespace {

// The start of the character after the one at `p`, never past `end`.
const char* NextChar(const char* p, const char* end) {
  return p + std::min<ptrdiff_t>(mobile::utils::OneCharLen(*p), end - p);
}

}  // namespace

CharNgramExtractor::CharNgramExtractor(int ngram_size)
    : ngram_size_(ngram_size) {
  KELPM_CHECK(ngram_size > 0);
}

void CharNgramExtractor::ProcessWord(
    absl::string_view word,
    const std::function<void(absl::string_view)>& emit) const {
  if (word.empty()) return;
  const char* const word_end = word.data() + word.size();
  const char* start = word.data();
  const char* end = start;
  for (int i = 0; i < ngram_size_; ++i) {
    if (end == word_end) return;
    end = NextChar(end, word_end);
  }
  emit(absl::string_view(start, end - start));
  while (end != word_end) {
    start = NextChar(start, word_end);
    end = NextChar(end, word_end);
    emit(absl::string_view(start, end - start));
  }
}

namespace mobile {

bool CategorySentenceFeature::Init(TaskContext* context) {
  set_feature_type(new NumericFeatureType(name(), num_categories_));
  return true;
}

void CategorySentenceFeature::RequestWorkspaces(WorkspaceRegistry* registry) {
  workspace_ = registry->Request<VectorIntWorkspace>(name());
}

void CategorySentenceFeature::Preprocess(WorkspaceSet* workspaces,
                                         const Sentence* sentence) const {
  if (workspace_ < 0 || workspaces->Has<VectorIntWorkspace>(workspace_)) {
    return;
  }
  auto* categories =
      new VectorIntWorkspace(sentence->token_size(), num_categories_);
  for (int i = 0; i < sentence->token_size(); ++i) {
    categories->set_element(i, GetCategory(*sentence, i));
  }
  workspaces->Set<VectorIntWorkspace>(workspace_, categories);
}

FeatureValue CategorySentenceFeature::Compute(const WorkspaceSet& workspaces,
                                              const Sentence& sentence,
                                              int position) const {
  if (position < 0 || position >= sentence.token_size()) {
    return num_categories_;
  }
  if (workspace_ >= 0 && workspaces.Has<VectorIntWorkspace>(workspace_)) {
    return workspaces.Get<VectorIntWorkspace>(workspace_).element(position);
  }
  return GetCategory(sentence, position);
}

KELPM_REGISTER_CLASS(SentenceFeature, "capitalization", Capitalization);

bool Capitalization::Setup(TaskContext* context) {
  utf8_ = GetBoolParameter("utf8", false);
  return true;
}

int Capitalization::GetCategory(const Sentence& sentence, int position) const {
  const Token& token = sentence.token(position);
  const std::string& word = token.word();
  bool upper = false;
  bool lower = false;
  if (utf8_) {
    const char* const end = word.data() + word.size();
    for (const char* p = word.data(); p < end;) {
      const char* next = NextChar(p, end);
      const absl::string_view character(p, next - p);
      upper = upper || UnicodeProps::IsUTF8Upper(character);
      lower = lower || UnicodeProps::IsUTF8Lower(character);
      p = next;
    }
  } else {
    for (const char c : word) {
      upper = upper || (c >= 'A' && c <= 'Z');
      lower = lower || (c >= 'a' && c <= 'z');
    }
  }
  if (lower && !upper) return 0;
  if (upper && !lower) return 1;
  if (upper && lower) {
    return position > 0 && token.break_level() < Token::SENTENCE_BREAK ? 2
                                                                      : 3;
  }
  return 4;
}

KELPM_REGISTER_CLASS(SentenceFeature, "hashed-char-ngrams",
                     HashedCharNgramsFunction);

HashedCharNgramsFunction::HashedCharNgramsFunction() = default;
HashedCharNgramsFunction::~HashedCharNgramsFunction() = default;

bool HashedCharNgramsFunction::Setup(TaskContext* context) {
  include_terminators_ = GetBoolParameter("include_terminators", false);
  id_dim_ = GetIntParameter("id_dim", 10000);
  const int size = GetIntParameter("size", 3);
  use_outside_ = GetBoolParameter("use_outside", false);
  // Refused here rather than stopping the process in the extractor, or
  // dividing by zero in Evaluate: both come from model data.
  if (size <= 0) {
    KELPM_LOG(ERROR) << "hashed-char-ngrams needs size > 0, not " << size;
    return false;
  }
  if (id_dim_ <= 0) {
    KELPM_LOG(ERROR) << "hashed-char-ngrams needs id_dim > 0, not " << id_dim_;
    return false;
  }
  extractor_ = std::make_unique<CharNgramExtractor>(size);
  return true;
}

bool HashedCharNgramsFunction::Init(TaskContext* context) {
  set_feature_type(
      new NumericFeatureType(name(), use_outside_ ? id_dim_ + 1LL : id_dim_));
  return true;
}

void HashedCharNgramsFunction::Evaluate(const WorkspaceSet& workspaces,
                                        const Sentence& sentence, int position,
                                        FeatureVector* result) const {
  if (position < 0 || position >= sentence.token_size()) {
    if (use_outside_) result->add(feature_type(), id_dim_);
    return;
  }
  if (extractor_ == nullptr) return;
  const std::string& word = sentence.token(position).word();
  const std::string text =
      include_terminators_ ? "^" + word + "$" : std::string(word);
  const uint32_t id_dim = id_dim_;
  extractor_->ProcessWord(text, [&](absl::string_view ngram) {
    result->add(feature_type(),
                utils::Hash32(ngram.data(), ngram.size(), 0xBEEF) % id_dim);
  });
}

std::string ByteFeatureType::GetFeatureValueName(FeatureValue value) const {
  if (value == 256) return "<NULL>";
  return std::string(1, static_cast<char>(value % 256));
}

KELPM_REGISTER_CLASS(SentenceFeature, "word-byte", WordByte);

bool WordByte::Init(TaskContext* context) {
  set_feature_type(new ByteFeatureType(name()));
  return true;
}

FeatureValue WordByte::Compute(const WorkspaceSet& workspaces,
                               const Sentence& sentence, int position) const {
  if (position < 0 || position >= sentence.token_size()) return 256;
  const std::string& word = sentence.token(position).word();
  int64_t p = descriptor()->argument();
  if (p < 0) p += static_cast<int64_t>(word.size());
  if (p < 0 || p >= static_cast<int64_t>(word.size())) return 256;
  return static_cast<uint8_t>(word[p]);
}

}  // namespace mobile
}  // namespace nlp_kelp
