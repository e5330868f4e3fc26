#include "nlp/preproc/word_reordering/preproc_word_reorderer.h"

#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/word_reordering/word_reordering.h"
#include "nlp/protos/segment.pb.h"
#include "strings/util.h"

namespace nlp {

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocWordReorderer);

PreprocWordReorderer::PreprocWordReorderer() { SetMode(PREPROC_ANNOTATE); }
PreprocWordReorderer::~PreprocWordReorderer() = default;

void PreprocWordReorderer::Initialize(const std::string& options) {
  SetMode(PREPROC_ANNOTATE);
  nbest_ = 1;
  reorderer_ = nullptr;
  owned_factory_.reset();
  ComponentUtilities::OptionList option_list;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &option_list);
  if (!parsed.ok()) {
    SetConfigurationError(parsed.message());
    return;
  }
  std::string spec;
  bool use_singleton_factory = true;
  for (const auto& [key, value] : option_list) {
    if (key == "spec") {
      spec = value;
    } else if (key == "nbest") {
      if (!absl::SimpleAtoi(value, &nbest_)) {
        SetConfigurationError(
            absl::StrCat("strings::safe_strto32(value, &nbest_): ", value));
        return;
      }
    } else if (key == "use_singleton_factory") {
      if (!absl::SimpleAtob(value, &use_singleton_factory)) {
        SetConfigurationError(absl::StrCat(
            "strings::safe_strtob(value, &use_singleton_factory): ", value));
        return;
      }
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
  }
  if (nbest_ <= 0) {
    SetConfigurationError(absl::StrCat("nbest_ > 0: ", nbest_));
    return;
  }
  WordReorderingFactory* factory;
  if (use_singleton_factory) {
    VLOG(1) << "Using singleton WordReorderingFactory";
    factory = WordReorderingFactory::GetSingletonFactory();
  } else {
    VLOG(1) << "Using owned WordReorderingFactory";
    owned_factory_ = std::make_unique<WordReorderingFactory>();
    factory = owned_factory_.get();
  }
  const absl::StatusOr<WordReordering*> component =
      factory->CreateComponent(spec);
  if (!component.ok()) {
    SetConfigurationError(component.status().message());
    return;
  }
  reorderer_ = *component;
}

void PreprocWordReorderer::Annotate(
    const ExtendedPreprocOptions& options,
    const std::vector<AnnotatableSegment*>& segments) const {
  if (reorderer_ == nullptr) return;  // a configuration error was recorded
  for (AnnotatableSegment* segment : segments) {
    if (OnlyWhitespace(PreprocUtilities::GetTokenizedText(*segment))) continue;
    std::vector<std::vector<int32_t>> orders;
    std::vector<double> scores;
    reorderer_->Reorder(nbest_, *segment, &orders, &scores);
    if (orders.empty()) {
      LOG(WARNING) << "The reordering model returned no order";
      continue;
    }
    const std::vector<int32_t>& order = orders[0];
    const int num_tokens = segment->tokens_size();
    std::vector<int32_t> position(num_tokens, -1);
    bool permutation = static_cast<int>(order.size()) == num_tokens;
    for (int k = 0; permutation && k < num_tokens; ++k) {
      const int32_t token = order[k];
      permutation = token >= 0 && token < num_tokens && position[token] < 0;
      if (permutation) position[token] = k;
    }
    if (!permutation) {
      LOG(WARNING) << "Reordering is not a permutation of the "
                   << num_tokens << " tokens; segment left unannotated";
      continue;
    }
    for (int i = 0; i < num_tokens; ++i) {
      TokenAnnotation* annotation =
          segment->AddTokenAnnotation(i, TokenAnnotation::REORDERING);
      annotation->add_labels()->set_int_value(position[i]);
    }
  }
}

}  // namespace nlp
