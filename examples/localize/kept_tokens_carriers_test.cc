// Every kind of token that is no word, bare, quoted and bracketed, at the
// start, in the middle and at the end of a message of every rule (labels,
// sentences, each negated frame, status messages, messages whose negation
// the retry keeps), through lingoweave-translate and through
// lingoweave-localize on a file of strings and on a template, both
// directions (both_programs_testing.h runs them). Each token comes out
// byte for byte with its quotes or brackets paired around it as in the
// source, and a line reads around its token as its twin with another token
// of the kind: no rule reads a token's letters.

#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/translate/kept_tokens_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using ::lingoweave::examples::kept_tokens::CarriedToken;
using ::lingoweave::examples::kept_tokens::CarriedInMorePairs;
using ::lingoweave::examples::kept_tokens::CarriedTokens;
using ::lingoweave::examples::kept_tokens::MarkedLabel;
using ::lingoweave::examples::kept_tokens::MarkedLabels;
using ::lingoweave::examples::kept_tokens::MarkFault;
using ::lingoweave::examples::kept_tokens::Occurrences;
using ::testing::IsEmpty;

// The faults of a program's outputs, one for each line of `lines`: a token
// not held once, as written with its pair around it, and a line that reads
// otherwise around its token than the first of its group.
std::vector<std::string> Faults(const std::vector<CarriedToken>& lines,
                                const std::vector<std::string>& outputs) {
  std::vector<std::string> faults;
  std::map<size_t, size_t> first_of_group;
  std::map<std::string, int> by_rule;
  for (size_t i = 0; i < lines.size(); ++i) {
    const CarriedToken& line = lines[i];
    const std::string& out = outputs[i];
    if (Occurrences(out, line.wrapped) != 1) {
      faults.push_back(absl::StrCat(line.rule, ": ", line.text, " -> ", out));
      ++by_rule[line.rule];
      continue;
    }
    const auto [first, inserted] = first_of_group.emplace(line.group, i);
    if (inserted) continue;
    const std::string around =
        absl::StrReplaceAll(out, {{line.wrapped, "<T>"}});
    const std::string twin_around = absl::StrReplaceAll(
        outputs[first->second], {{lines[first->second].wrapped, "<T>"}});
    if (around != twin_around) {
      faults.push_back(absl::StrCat(line.rule, " (twin): ", line.text, " -> ", out,
                                    "; but ", lines[first->second].text, " -> ",
                                    outputs[first->second]));
      ++by_rule[line.rule];
    }
  }
  if (!faults.empty()) {
    std::string counts;
    for (const auto& [rule, count] : by_rule) absl::StrAppend(&counts, " ", rule, ": ", count);
    faults.insert(faults.begin(), absl::StrCat(faults.size(), " of ", lines.size(),
                                               " lines;", counts));
  }
  return faults;
}

class KeptTokensCarriersTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    lines_ = CarriedTokens(GetParam());
    ASSERT_THAT(Programs().failure, IsEmpty());
  }

  const both_programs::Outputs& Programs() const {
    return both_programs::OutputsFrom(GetParam());
  }

  // What one program wrote for each line, in order.
  std::vector<std::string> Written(const std::map<std::string, std::string>& written) const {
    std::vector<std::string> outputs;
    for (const CarriedToken& line : lines_) {
      const auto found = written.find(line.text);
      outputs.push_back(found == written.end() ? "(missing)" : found->second);
    }
    return outputs;
  }

  std::vector<CarriedToken> lines_;
};

TEST_P(KeptTokensCarriersTest, TheTranslatorKeepsEveryTokenUnderEveryRule) {
  const std::vector<std::string> faults = Faults(lines_, Written(Programs().translated));
  EXPECT_THAT(faults, IsEmpty()) << absl::StrJoin(faults, "\n");
}

TEST_P(KeptTokensCarriersTest, TheLocaliserKeepsEveryTokenInAFileOfStrings) {
  const std::vector<std::string> faults = Faults(lines_, Written(Programs().localized));
  EXPECT_THAT(faults, IsEmpty()) << absl::StrJoin(faults, "\n");
}

TEST_P(KeptTokensCarriersTest, TheLocaliserKeepsEveryTokenInItsSuggestions) {
  // An empty msgstr leaves the entry's own text in use.
  std::map<std::string, std::string> localized = Programs().suggested;
  for (auto& [id, suggestion] : localized) {
    if (suggestion.empty()) suggestion = id;
  }
  const std::vector<std::string> faults = Faults(lines_, Written(localized));
  EXPECT_THAT(faults, IsEmpty()) << absl::StrJoin(faults, "\n");
}

// Pairs beyond the common ones hold a token as the common ones do, in
// both programs.
TEST_P(KeptTokensCarriersTest, EveryPairUnicodeKnowsHoldsAToken) {
  const std::vector<CarriedToken> lines = CarriedInMorePairs(GetParam());
  std::map<std::string, std::string> suggested = Programs().suggested;
  for (auto& [id, suggestion] : suggested) {
    if (suggestion.empty()) suggestion = id;
  }
  const std::map<std::string, std::string>* const written_by[] = {
      &Programs().translated, &Programs().localized, &suggested};
  for (const auto* written : written_by) {
    std::vector<std::string> outputs;
    for (const CarriedToken& line : lines) {
      const auto found = written->find(line.text);
      outputs.push_back(found == written->end() ? "(missing)" : found->second);
    }
    const std::vector<std::string> faults = Faults(lines, outputs);
    EXPECT_THAT(faults, IsEmpty()) << absl::StrJoin(faults, "\n");
  }
}

// A label's mark beside a token, a unit after a number, a number or code
// in backticks never lands inside it, and the token comes out as written.
TEST_P(KeptTokensCarriersTest, AMarkNeverLandsInsideATokenUnitOrNumber) {
  const char* const kPrograms[] = {"translator", "localiser", "localiser's suggestion"};
  const std::map<std::string, std::string>* const written[] = {
      &Programs().translated, &Programs().localized, &Programs().suggested};
  for (size_t p = 0; p < std::size(written); ++p) {
    std::vector<std::string> faults;
    for (const MarkedLabel& label : MarkedLabels(GetParam())) {
      const auto found = written[p]->find(label.text);
      // An entry left untranslated keeps the source.
      const std::string out = found == written[p]->end() ? "(missing)"
                              : found->second.empty()    ? label.text
                                                         : found->second;
      const std::string fault = MarkFault(label, out);
      if (!fault.empty()) faults.push_back(absl::StrCat(label.text, " -> ", out, ": ", fault));
    }
    EXPECT_THAT(faults, IsEmpty()) << kPrograms[p] << ":\n" << absl::StrJoin(faults, "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, KeptTokensCarriersTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
