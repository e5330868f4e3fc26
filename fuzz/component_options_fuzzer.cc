// Component option strings and specifications read from untrusted text:
// written values read back unchanged, rewriting keeps what it does not
// change, and normalised specifications re-parse to the same options.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "fuzz/fuzz_input.h"
#include "nlp/components/component_spec.h"
#include "nlp/components/component_utilities.h"

using Options = ComponentUtilities::OptionList;

namespace {

void CheckOptions(absl::string_view text, char separator,
                  absl::string_view value) {
  absl::StatusOr<Options> options =
      ComponentUtilities::ParseOptions(text, separator);
  if (!options.ok()) return;

  // Reducing with nothing to drop keeps every element and value.
  absl::StatusOr<std::string> reduced =
      ComponentUtilities::ReduceOptionsString(text, separator, {}, {});
  CHECK(reduced.ok()) << reduced.status();
  absl::StatusOr<Options> reread =
      ComponentUtilities::ParseOptions(*reduced, separator);
  CHECK(reread.ok()) << *reduced << ": " << reread.status();
  CHECK(*reread == *options) << text << " -> " << *reduced;

  if (options->empty()) return;
  // A new value for the first key, wherever that key stands.
  const std::string key = options->front().first;
  absl::StatusOr<std::string> written =
      ComponentUtilities::SetValuesInOptionsString(
          text, separator, {{key, std::string(value)}});
  CHECK(written.ok()) << written.status();
  reread = ComponentUtilities::ParseOptions(*written, separator);
  CHECK(reread.ok()) << *written << ": " << reread.status();
  Options expected = *options;
  for (auto& [k, v] : expected) {
    if (k == key) v = std::string(value);
  }
  CHECK(*reread == expected) << text << " -> " << *written;

  absl::StatusOr<std::string> replaced =
      ComponentUtilities::ReplaceStringsInValues(text, separator,
                                                 {{"${x}", value}});
  CHECK(replaced.ok()) << replaced.status();
  CHECK(ComponentUtilities::ParseOptions(*replaced, separator).ok())
      << *replaced;
}

void CheckSpec(absl::string_view text) {
  const nlp::ComponentClientSpec spec(text);
  if (!spec.status().ok()) return;
  const std::string normalised = spec.GetSpec();
  const nlp::ComponentClientSpec again(normalised);
  CHECK(again.status().ok()) << normalised << ": " << again.status();
  CHECK_EQ(again.GetSpec(), normalised);
  CHECK_EQ(again.GetId(), spec.GetId());
  CHECK_EQ(again.GetOptions(), spec.GetOptions());
  CHECK(again.GetServiceNames() == spec.GetServiceNames());
  absl::StatusOr<Options> a =
      ComponentUtilities::ParseOptions(spec.GetOptions(), ':');
  CHECK(a.ok());
  for (const auto& [key, value] : *a) {
    CHECK_EQ(again.GetValue(key), spec.GetValue(key));
  }
  for (const char* key :
       {nlp::ComponentBaseSpec::kCell, nlp::ComponentBaseSpec::kIteration,
        nlp::ComponentBaseSpec::kItinerary, nlp::ComponentBaseSpec::kJobname,
        nlp::ComponentBaseSpec::kServiceName}) {
    CHECK_EQ(again.HasReservedValue(key), spec.HasReservedValue(key));
    CHECK_EQ(again.GetReservedValue(key), spec.GetReservedValue(key));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  // An option string or specification, then a value to write into it.
  const absl::string_view text = input.Until('\n');
  const absl::string_view value = input.TakeRest();

  CheckOptions(text, ':', value);
  CheckOptions(text, ',', value);
  CheckSpec(text);

  std::vector<std::string> items;
  if (ComponentUtilities::SplitArguments(text, ',', &items).ok()) {
    for (const std::string& item : items) CheckSpec(item);
  }
  ComponentUtilities::GetComponentSpecs(text).IgnoreError();
  ComponentUtilities::ReduceComponentList(text, value).IgnoreError();
  ComponentUtilities::GetOverrideTodo(text, value).IgnoreError();
  ComponentUtilities::BinEscapedSpec(text).IgnoreError();
  ComponentUtilities::GetVariables(text).IgnoreError();
  ComponentUtilities::GetComponentShortName(text).IgnoreError();
  ComponentUtilities::GetComponentId(text);
  ComponentUtilities::SplitEscapedStringUsing(text, ":,", false, true, true);
  return 0;
}
