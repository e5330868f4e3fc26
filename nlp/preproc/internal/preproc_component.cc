#include "nlp/preproc/internal/preproc_component.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "i18n/identifiers/langenclanguagecodeconverter.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "nlp/components/component_utilities.h"
#include "nlp/nmt/data/public/language_util.h"

namespace nlp {
namespace {

struct ModeNames {
  PreprocComponentProcessMode mode;
  absl::string_view name;
  absl::string_view short_name;
};

constexpr ModeNames kModeNames[] = {
    {PREPROC_SPLIT, "PREPROC_SPLIT", "split"},
    {PREPROC_TOKENIZE, "PREPROC_TOKENIZE", "tokenize"},
    {PREPROC_ANNOTATE, "PREPROC_ANNOTATE", "annotate"},
    {PREPROC_ARBITRARY, "PREPROC_ARBITRARY", "arbitrary"},
};

}  // namespace

std::string PreprocComponentProcessModeName(PreprocComponentProcessMode mode) {
  for (const ModeNames& names : kModeNames) {
    if (names.mode == mode) return std::string(names.name);
  }
  LOG(ERROR) << "Unknown mode: '" << static_cast<int32_t>(mode) << "'";
  return "";
}

ExtendedPreprocOptions::ExtendedPreprocOptions(
    i18n::languages::Language language, const std::string& language_code)
    : language(language), language_code(language_code) {}

ExtendedPreprocOptions::ExtendedPreprocOptions(
    i18n::languages::Language language)
    : language(language),
      language_code(i18n_identifiers::LanguageEnumLanguageCodeConverter::
                        GetSingleton()
                            ->FromOther(language)
                            .ToString()) {}

ExtendedPreprocOptions::ExtendedPreprocOptions(const std::string& language_code,
                                               bool normalize)
    : language_code(language_code) {
  if (normalize) {
    this->language_code = nmt::data::NormalizeLanguageCode(language_code);
  }
  const i18n_identifiers::LanguageCode code =
      i18n_identifiers::LanguageCodeConverter::GetSingleton()->FromOther(
          language_code);
  language = i18n_identifiers::LanguageEnumLanguageCodeConverter::GetSingleton()
                 ->ToOtherBestMatch(code);
  if (normalize && this->language_code == "pt") {
    language = i18n::languages::PORTUGUESE;
  }
}

bool ExtendedPreprocOptions::HasOption(absl::string_view key) const {
  return options.find(key) != options.end();
}

bool ExtendedPreprocOptions::GetOption(absl::string_view key,
                                       std::string* value) const {
  CHECK(value);
  const auto it = options.find(key);
  if (it == options.end()) return false;
  *value = it->second;
  return true;
}

absl::Status ExtendedPreprocOptions::AddOptions(
    absl::string_view option_string) {
  ComponentUtilities::OptionList pairs;
  absl::Status status =
      ComponentUtilities::ParseOptionsString(option_string, &pairs);
  if (!status.ok()) return status;
  for (auto& [key, value] : pairs) options.emplace(key, std::move(value));
  return absl::OkStatus();
}

PreprocComponent::PreprocComponent() = default;

PreprocComponent::~PreprocComponent() = default;

void PreprocComponent::Initialize(const std::string& options) {}

void PreprocComponent::SetConfigurationError(absl::string_view message) {
  if (!configuration_status_.ok()) return;
  configuration_status_ = absl::InvalidArgumentError(message);
  LOG(ERROR) << "Configuration of component "
             << (spec_ != nullptr ? spec_->GetName() : std::string("?"))
             << " failed: " << message;
}

void PreprocComponent::Split(const ExtendedPreprocOptions& options,
                             SplittableSegment* segment) const {
  CHECK(PREPROC_SPLIT == GetMode())
      << "Split method should only be used in PREROC_SPLIT mode "
      << "but got " << GetModeName();
  LOG(FATAL) << "You need to provide an implementation for component "
             << GetName();
}

void PreprocComponent::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  CHECK(PREPROC_TOKENIZE == GetMode())
      << "Tokenize method should only be used in PREROC_TOKENIZE mode "
      << "but got " << GetModeName();
  LOG(FATAL) << "You need to provide an implementation for component "
             << GetName();
}

void PreprocComponent::Annotate(
    const ExtendedPreprocOptions& options,
    const std::vector<AnnotatableSegment*>& segments) const {
  CHECK(PREPROC_ANNOTATE == GetMode())
      << "Annotate method should only be used in PREPROC_ANNOTATE mode "
      << "but got " << GetModeName();
  LOG(FATAL) << "You need to provide an implementation for component "
             << GetName();
}

bool PreprocComponent::IsSupportedLanguage(
    i18n::languages::Language language) const {
  return supported_languages_.empty() ||
         supported_languages_.count(language) > 0;
}

void PreprocComponent::Lookup(const ExtendedPreprocOptions& options,
                              const std::vector<Segment>& segments,
                              LookupMap* served) const {}

absl::Status PreprocComponent::CheckCallOptions(
    const ExtendedPreprocOptions& options) const {
  return absl::OkStatus();
}

bool PreprocComponent::SkipInTraining(const ExtendedPreprocOptions& options,
                                      bool skip_in_training) {
  if (options.apply_operation) {
    LOG(WARNING) << "Option 'apply_operation' has been renamed "
                    "'inference_mode'";
  }
  return skip_in_training && !options.inference_mode &&
         !options.apply_operation;
}

void PreprocComponent::CacheServedPairs(const LookupMap& served) const {
  LOG(FATAL) << "Should be implemented if a client was used";
}

std::string PreprocComponent::GetModeName() const {
  return PreprocComponentProcessModeName(mode_);
}

void PreprocComponent::SetMode(absl::string_view mode) {
  for (const ModeNames& names : kModeNames) {
    if (absl::EqualsIgnoreCase(mode, names.name) ||
        absl::EqualsIgnoreCase(mode, names.short_name)) {
      mode_ = names.mode;
      return;
    }
  }
  LOG(FATAL) << "Unknown mode '" << mode << "'";
}

bool PreprocComponent::IsInModes(
    std::initializer_list<PreprocComponentProcessMode> modes) const {
  return mode_ == PREPROC_ARBITRARY ||
         std::find(modes.begin(), modes.end(), mode_) != modes.end();
}

std::string PreprocComponent::GetName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetName();
}

std::string PreprocComponent::GetShortName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetShortName();
}

std::string PreprocComponent::GetClientName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetReservedValue(ComponentBaseSpec::kClientName);
}

void PreprocComponent::IncrementCounter(absl::string_view counter) const {
  IncrementCounterBy(counter, 1);
}

void PreprocComponent::IncrementCounterBy(absl::string_view counter,
                                          uint64_t amount) const {
  const std::string key = absl::StrCat(GetShortName(), "-", counter);
  absl::MutexLock lock(&counters_mutex_);
  counters_[key] += amount;
}

void PreprocComponent::ClearCounters(CounterMap* counters) const {
  absl::MutexLock lock(&counters_mutex_);
  if (counters != nullptr) {
    for (const auto& [key, count] : counters_) (*counters)[key] += count;
  }
  counters_.clear();
}

void PreprocComponentFactory::ExtractAndClearCounters(
    PreprocComponent::CounterMap* counters) const {
  Apply(&PreprocComponent::ClearCounters, counters);
}

PreprocComponentFactory* PreprocComponentFactory::GetSingletonFactory() {
  // The base creates its factories as this class.
  return static_cast<PreprocComponentFactory*>(
      ComponentFactory<PreprocComponent>::GetSingletonFactory());
}

std::shared_ptr<PreprocComponentFactory>
PreprocComponentFactory::GetSharedFactory() {
  return std::static_pointer_cast<PreprocComponentFactory>(
      ComponentFactory<PreprocComponent>::GetSharedFactory());
}

}  // namespace nlp
