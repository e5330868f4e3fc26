#include "nlp/components/component_spec.h"

#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "strings/numbers.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace nlp {

const absl::flat_hash_set<std::string>& ComponentBaseSpec::reserved_keys() {
  static const auto* const keys = new absl::flat_hash_set<std::string>{
      kDrovelUser,   kCell,         kClientName,       kJobname,
      kIteration,    kItinerary,    kIsFinalItinerary, kIsSequential,
      kServiceId,    kServiceName,  kServiceName1,     kServiceName2,
      kServiceName3, kServiceName4, kServiceName5};
  return *keys;
}

ComponentBaseSpec::ComponentBaseSpec(absl::string_view spec)
    : status_(Parse(spec)) {}

absl::Status ComponentBaseSpec::Parse(absl::string_view spec) {
  const size_t colon = spec.find(':');
  const absl::string_view head = spec.substr(0, colon);
  const absl::string_view options =
      colon == absl::string_view::npos ? "" : spec.substr(colon + 1);

  const size_t slash = head.find('/');
  name_ = std::string(head.substr(0, slash));
  const absl::string_view short_name =
      slash == absl::string_view::npos ? "" : head.substr(slash + 1);
  short_name_ = short_name.empty() ? name_ : std::string(short_name);
  if (!name_.empty() || !short_name_.empty()) {
    id_ = absl::StrCat(name_, "/", short_name_);
  }

  ASSIGN_OR_RETURN(const std::string reserved,
                   ComponentUtilities::ReduceOptionsString(
                       options, ':', reserved_keys(), {}));
  ASSIGN_OR_RETURN(const ComponentUtilities::OptionList reserved_list,
                   ComponentUtilities::ParseOptions(reserved, ':'));
  for (const auto& [key, value] : reserved_list) {
    reserved_options_[key] = value;
  }
  ASSIGN_OR_RETURN(options_, ComponentUtilities::ReduceOptionsString(
                                 options, ':', {}, reserved_keys()));
  ASSIGN_OR_RETURN(option_list_,
                   ComponentUtilities::ParseOptions(options_, ':'));
  RETURN_IF_ERROR(ParseReservedOptions());
  spec_ = GetSpec();
  return absl::OkStatus();
}

std::string ComponentBaseSpec::GetSpec() const {
  std::string spec = id_;
  if (!options_.empty()) absl::StrAppend(&spec, ":", options_);
  for (const auto& [key, value] : reserved_options_) {
    absl::StrAppend(&spec, ":", key);
    if (value.empty()) continue;
    absl::StrAppend(&spec, "=",
                    ComponentUtilities::EncodeOptionValue(value, ':'));
  }
  return spec;
}

std::string ComponentBaseSpec::GetReservedValue(absl::string_view key) const {
  const auto it = reserved_options_.find(key);
  return it == reserved_options_.end() ? "" : it->second;
}

bool ComponentBaseSpec::HasReservedValue(absl::string_view key) const {
  return reserved_options_.find(key) != reserved_options_.end();
}

std::string ComponentBaseSpec::GetValue(absl::string_view key) const {
  static const std::string* const kEmpty = new std::string();
  return ComponentUtilities::FindOptionValue(key, option_list_, *kEmpty);
}

bool ComponentBaseSpec::HasValue(absl::string_view key) const {
  for (const auto& option : option_list_) {
    if (option.first == key) return true;
  }
  return false;
}

absl::Status ComponentBaseSpec::ReplaceValues(
    const std::map<std::string, std::string>& values) {
  auto replace = [&]() -> absl::Status {
    for (const auto& [key, value] : values) {
      const auto it = reserved_options_.find(key);
      if (it != reserved_options_.end()) it->second = value;
    }
    ASSIGN_OR_RETURN(options_,
                     ComponentUtilities::SetValuesInOptionsString(
                         options_, ':',
                         absl::flat_hash_map<std::string, std::string>(
                             values.begin(), values.end())));
    ASSIGN_OR_RETURN(option_list_,
                     ComponentUtilities::ParseOptions(options_, ':'));
    RETURN_IF_ERROR(ParseReservedOptions());
    spec_ = GetSpec();
    return absl::OkStatus();
  };
  status_ = replace();
  return status_;
}

absl::Status ComponentBaseSpec::ReplaceValue(absl::string_view key,
                                             absl::string_view value) {
  return ReplaceValues({{std::string(key), std::string(value)}});
}

absl::Status ComponentBaseSpec::ParseReservedOptions() {
  if (HasReservedValue(kIteration)) {
    const std::string value = GetReservedValue(kIteration);
    if (!value.empty() && !absl::SimpleAtoi(value, &iteration_)) {
      return util::InvalidArgumentErrorBuilder()
             << "Could not parse iteration '" << value << "' in spec "
             << GetSpec();
    }
  }
  if (HasReservedValue(kItinerary)) {
    const std::string itinerary = GetReservedValue(kItinerary);
    const std::vector<absl::string_view> entries =
        absl::StrSplit(itinerary, ':', absl::SkipEmpty());
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i) {
      if (entries[i] != name_ && entries[i] != short_name_ &&
          entries[i] != id_) {
        continue;
      }
      if (first_itinerary_position_ < 0) first_itinerary_position_ = i;
      last_itinerary_position_ = i;
    }
  }
  if (HasReservedValue(kIsFinalItinerary)) {
    is_final_itinerary_ = VANTRx_strings::ParseLeadingBoolValue(
        GetReservedValue(kIsFinalItinerary), true);
  }
  if (HasReservedValue(kIsSequential)) {
    is_sequential_ = VANTRx_strings::ParseLeadingBoolValue(
        GetReservedValue(kIsSequential), true);
  }
  return absl::OkStatus();
}

// ---- ComponentWorkerSpec ----------------------------------------------------

bool ComponentWorkerSpec::IsStartCondition() const {
  return HasReservedValue(kIsSequential) &&
         iteration_ == first_itinerary_position_;
}

bool ComponentWorkerSpec::IsEndCondition() const {
  return HasReservedValue(kIsSequential) &&
         iteration_ == last_itinerary_position_;
}

bool ComponentWorkerSpec::IsFinalIteration() const {
  if (!HasReservedValue(kIsSequential)) return false;
  const std::string itinerary = GetReservedValue(kItinerary);
  const std::vector<absl::string_view> entries =
      absl::StrSplit(itinerary, ':', absl::SkipEmpty());
  return static_cast<int64_t>(entries.size()) == int64_t{iteration_} + 1;
}

// ---- ComponentClientSpec ----------------------------------------------------

ComponentClientSpec::ComponentClientSpec(absl::string_view spec)
    : ComponentBaseSpec(spec), service_name_suffixes_{"",  "1", "2",
                                                      "3", "4", "5"} {
  for (const std::string& suffix : service_name_suffixes_) {
    const std::string name =
        GetReservedValue(absl::StrCat(kServiceName, suffix));
    if (!name.empty() && name != kServiceNone) return;
  }
  // The stored text keeps the form it was given in; GetSpec() shows the
  // added entry.
  reserved_options_[kServiceName] = kServiceNone;
}

std::set<std::string> ComponentClientSpec::GetServiceNames() const {
  std::set<std::string> names;
  for (const std::string& suffix : service_name_suffixes_) {
    std::string name = GetReservedValue(absl::StrCat(kServiceName, suffix));
    if (!name.empty()) names.insert(std::move(name));
  }
  return names;
}

bool ComponentClientSpec::IsSequentialClient() const {
  return HasReservedValue(kIsSequential);
}

bool ComponentClientSpec::IsStartCondition() const {
  return HasReservedValue(kIsSequential) && GetReservedValue(kIteration) == "0";
}

// ---- ComponentServiceSpec ---------------------------------------------------

bool ComponentServiceSpec::IsSequentialService() const {
  return HasReservedValue(kIsSequential);
}

}  // namespace nlp
