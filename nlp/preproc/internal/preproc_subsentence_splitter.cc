#include "nlp/preproc/internal/preproc_subsentence_splitter.h"

#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "i18n/utf8/strutil.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/pellory_light/pellory_light.h"
#include "nlp/protos/pellory.pb.h"
#include "util/task/status_builder.h"

namespace nlp {
namespace {

constexpr char kNumSegments[] = "num-segments";
constexpr char kNumSplits[] = "num-segments-to-subsegments-splits";

bool OnlyWhitespace(absl::string_view text) {
  return absl::StripAsciiWhitespace(text).empty();
}

}  // namespace

PreprocSubSentenceSplitter::PreprocSubSentenceSplitter() {
  SetMode(PREPROC_SPLIT);
}

PreprocSubSentenceSplitter::~PreprocSubSentenceSplitter() = default;

void PreprocSubSentenceSplitter::Initialize(const std::string& options) {
  SetMode(PREPROC_SPLIT);
  max_length_ = 100;
  todo_.clear();
  pellory_light_.reset();
  get_todo_from_options_ = false;
  strict_ = false;
  skip_in_training_ = false;
  corvin_nn::PelloryPB config;
  PelloryLight::Variables variables;
  std::string spm_model;
  std::string wpm_model;
  bool todo_given = false;
  bool use_shared_factory = false;

  const absl::StatusOr<ComponentUtilities::OptionList> pairs =
      ComponentUtilities::ParseOptions(options, ':');
  if (!pairs.ok()) return SetConfigurationError(pairs.status().message());
  for (const auto& [key, value] : *pairs) {
    if (key == "max_length") {
      if (!absl::SimpleAtoi(value, &max_length_)) {
        return SetConfigurationError("absl::SimpleAtoi(value, &max_length_)");
      }
      if (max_length_ < 1) {
        return SetConfigurationError(
            absl::StrCat("max_length must be at least 1, not ", value));
      }
    } else if (key == "todo") {
      todo_ = value;
      todo_given = true;
    } else if (key == "epp_components") {
      const absl::StatusOr<std::set<std::string>> specs =
          ComponentUtilities::GetComponentSpecs(value);
      if (!specs.ok()) return SetConfigurationError(specs.status().message());
      config.clear_extended_preproc_components();
      for (const std::string& spec : *specs) {
        config.add_extended_preproc_components(spec);
      }
    } else if (key == "spm_model") {
      spm_model = value;
    } else if (key == "wpm_model") {
      wpm_model = value;
    } else if (key == "pellory_map") {
      for (const absl::string_view definition : absl::StrSplit(value, ',')) {
        const std::pair<absl::string_view, absl::string_view> name_value =
            absl::StrSplit(definition, absl::MaxSplits('=', 1));
        variables.emplace(std::string(name_value.first),
                          std::string(name_value.second));
      }
    } else if (key == "get_todo_from_options") {
      if (!absl::SimpleAtob(value, &get_todo_from_options_)) {
        return SetConfigurationError(
            absl::StrCat("Could not parse boolean '", value, "'"));
      }
      use_shared_factory = true;
    } else if (key == "strict") {
      if (!absl::SimpleAtob(value, &strict_)) {
        return SetConfigurationError(
            absl::StrCat("Could not parse boolean '", value, "'"));
      }
    } else if (key == "skip_in_training") {
      if (!absl::SimpleAtob(value, &skip_in_training_)) {
        return SetConfigurationError(
            absl::StrCat("Could not parse boolean value '", value, "'"));
      }
    } else {
      return SetConfigurationError(absl::StrCat("Unknown option '", key, "'"));
    }
  }

  if (!get_todo_from_options_) {
    const bool has_spm = !spm_model.empty();
    const bool has_wpm = !wpm_model.empty();
    if (has_spm && has_wpm) {
      return SetConfigurationError(
          "Define spm model or wpm model at most once and exclusively.");
    }
    if (strict_ && !has_spm && !has_wpm) {
      return SetConfigurationError(
          "You must define a sentence piece model or word piece model "
          "exclusively.");
    }
    const std::string strict_value = strict_ ? "1" : "0";
    if (has_spm) {
      config.add_extended_preproc_components(
          absl::StrCat("PreprocSentencePieceModel/spm:strict=", strict_value,
                       ":mode=annotate:model=", spm_model));
      if (!todo_given) todo_ = "spm";
    } else if (has_wpm) {
      config.add_extended_preproc_components(
          absl::StrCat("PreprocWordPieceModel/wpm:strict=", strict_value,
                       ":mode=annotate:model=", wpm_model));
      config.add_extended_preproc_components("PreprocUpp2Light/upp");
      if (!todo_given) todo_ = "upp:wpm";
    } else if (!todo_given) {
      config.add_extended_preproc_components("PreprocUpp2Light/upp");
      todo_ = "upp";
    }
  }

  absl::StatusOr<std::unique_ptr<PelloryLight>> pellory = PelloryLight::Create(
      config, variables, use_shared_factory, /*rewritten=*/nullptr);
  if (!pellory.ok()) {
    return SetConfigurationError(absl::StrCat(
        "Could not build the inner pipeline: ", pellory.status().message()));
  }
  pellory_light_ = std::move(*pellory);
}

bool PreprocSubSentenceSplitter::SkipsCall(
    const ExtendedPreprocOptions& options) const {
  return skip_in_training_ && !options.inference_mode &&
         !options.apply_operation;
}

absl::StatusOr<int> PreprocSubSentenceSplitter::GetBudget(
    const ExtendedPreprocOptions& options) const {
  std::string value;
  if (!options.GetOption(ExtendedPreprocOptions::kBudget, &value) ||
      value.empty()) {
    return max_length_;
  }
  int budget = 0;
  if (!absl::SimpleAtoi(value, &budget) || budget < 1) {
    return util::InvalidArgumentErrorBuilder()
           << "Could not parse '" << value << "'";
  }
  return budget;
}

absl::Status PreprocSubSentenceSplitter::CheckCallOptions(
    const ExtendedPreprocOptions& options) const {
  if (SkipsCall(options)) return absl::OkStatus();
  const absl::StatusOr<int> budget = GetBudget(options);
  if (!budget.ok()) return budget.status();
  if (get_todo_from_options_ && strict_ &&
      !options.HasOption(ExtendedPreprocOptions::kPreprocTodo)) {
    return util::InvalidArgumentErrorBuilder()
           << "Could not find '" << ExtendedPreprocOptions::kPreprocTodo
           << "' in options.";
  }
  return absl::OkStatus();
}

void PreprocSubSentenceSplitter::Split(const ExtendedPreprocOptions& options,
                                       SplittableSegment* segment) const {
  if (!GetConfigurationStatus().ok() || SkipsCall(options)) return;
  IncrementCounterBy(kNumSegments, segment->NumSegments());
  for (SplittableSegment::Iterator it = segment->begin();
       it != segment->end();) {
    it = SplitSegment(options, segment, it);
  }
}

SplittableSegment::Iterator PreprocSubSentenceSplitter::SplitSegment(
    const ExtendedPreprocOptions& options, SplittableSegment* segment,
    const SplittableSegment::Iterator& piece) const {
  const SplittableSegment::Iterator next = std::next(piece);
  const std::string text = segment->GetText(piece);
  if (text.empty() || OnlyWhitespace(text)) return next;
  const absl::StatusOr<int> budget = GetBudget(options);
  if (!budget.ok()) {
    // CheckCallOptions refuses such calls before anything runs.
    LOG(ERROR) << budget.status();
    return next;
  }

  // Byte offsets must stay those of the piece's own text: nothing is
  // removed and the text is never cut at tabs.
  ExtendedPreprocOptions inner_options = options;
  inner_options.sanitize = false;
  inner_options.split_text_into_segments = false;
  std::string todo = todo_;
  if (get_todo_from_options_) {
    todo.clear();
    options.GetOption(ExtendedPreprocOptions::kPreprocTodo, &todo);
  }
  std::vector<Segment> segments;
  const absl::StatusOr<std::string> surface =
      pellory_light_->Preprocess(inner_options, todo, text, &segments);
  if (!surface.ok()) {
    LOG(ERROR) << "Piece left whole, the inner pipeline failed: "
               << surface.status();
    return next;
  }
  if (segments.size() != 1) {
    LOG(ERROR) << "Piece left whole, the inner pipeline gave "
               << segments.size() << " segments";
    return next;
  }
  const Segment& measured = segments[0];
  VLOG(1) << "raw text: " << text;
  VLOG(1) << "preproc text: " << PreprocUtilities::GetSurfaceText(measured);
  const int count = GetNumTokens(PreprocUtilities::GetSurfaceText(measured));
  if (count <= *budget) return next;

  IncrementCounter(kNumSplits);
  std::list<int> offsets;
  for (int index = 0; index < measured.tokens_size();) {
    const Token& token = measured.tokens(index);
    VLOG(1) << "Surface token: " << token.surface();
    const absl::StatusOr<int> following =
        GetNumTokens(token.surface()) > *budget
            ? SplitLongToken(measured, *budget, index, &offsets)
            : CombineTokensToSegment(measured, *budget, index, &offsets);
    if (!following.ok()) {
      LOG(ERROR) << "Piece left whole: " << following.status();
      return next;
    }
    index = *following;
  }
  if (offsets.empty()) return next;
  const int length = static_cast<int>(text.size());
  if (length > offsets.back()) offsets.back() = length;
  // The offsets must rise within the piece; equal ones make no empty piece.
  int previous = 0;
  for (const int offset : offsets) {
    if (offset <= 0 || offset < previous || offset > length) {
      LOG(ERROR) << "Piece left whole: cut offset " << offset
                 << " does not lie after " << previous << " within "
                 << length << " bytes";
      return next;
    }
    previous = offset;
  }
  return segment->Split(piece, offsets);
}

absl::StatusOr<int> PreprocSubSentenceSplitter::SplitLongToken(
    const Segment& segment, int budget, int index,
    std::list<int>* offsets) const {
  const Token& token = segment.tokens(index);
  int start = PreprocUtilities::GetByteOffsets(token).first;
  for (const absl::string_view chunk :
       absl::StrSplit(token.raw(), UTF8StringUtils::FixedUTF8Length(budget),
                      absl::SkipEmpty())) {
    start += static_cast<int>(chunk.size());
    offsets->push_back(start);
  }
  return index + 1;
}

absl::StatusOr<int> PreprocSubSentenceSplitter::CombineTokensToSegment(
    const Segment& segment, int budget, int index,
    std::list<int>* offsets) const {
  int sum = 0;
  int end = 0;
  while (sum < budget && index < segment.tokens_size()) {
    const Token& token = segment.tokens(index);
    const int num_tokens = GetNumTokens(token.surface());
    sum += num_tokens;
    VLOG(1) << "Idx: " << index << "\tnum_tokens: " << num_tokens << "\t"
            << "surface: '" << token.surface() << "'";
    if (sum > budget) break;
    end = PreprocUtilities::GetByteOffsets(token).second;
    ++index;
  }
  if (end <= 0) {
    return util::InternalErrorBuilder()
           << "Check failed: offset > 0 (token " << index
           << " has no byte offsets)";
  }
  offsets->push_back(end);
  return index;
}

int PreprocSubSentenceSplitter::GetNumTokens(absl::string_view text) {
  int count = 0;
  for (const absl::string_view piece : absl::StrSplit(text, ' ')) {
    if (!piece.empty()) ++count;
  }
  return count;
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocSubSentenceSplitter);

}  // namespace nlp
