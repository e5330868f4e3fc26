// Every kind of token that is no word, bare, quoted and bracketed, at the
// start, in the middle and at the end of a message of every rule (labels,
// sentences, each negated frame, status messages, messages whose negation
// the retry keeps), through lingoweave-translate and through
// lingoweave-localize on a file of strings and on a template, both
// directions. Each token comes out byte for byte with its quotes or
// brackets paired around it as in the source, and a line reads around its
// token as its twin with another token of the kind: no rule reads a
// token's letters.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/localize/gettext_catalog.h"
#include "examples/localize/program_run_testing.h"
#include "examples/translate/kept_tokens_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using ::lingoweave::examples::kept_tokens::Carrier;
using ::lingoweave::examples::kept_tokens::Carriers;
using ::lingoweave::examples::kept_tokens::Occurrences;
using ::lingoweave::examples::kept_tokens::TokenKind;
using ::lingoweave::examples::kept_tokens::TokenKinds;
using ::lingoweave::examples::kept_tokens::Wrapper;
using ::lingoweave::examples::kept_tokens::Wrappers;
using ::lingoweave::examples::kept_tokens::Wraps;
using ::testing::IsEmpty;

struct Line {
  std::string text;
  std::string wrapped;  // the token with its quotes or brackets
  std::string rule;
  // Lines of one group differ in their token only.
  size_t group;
};

std::vector<Line> LinesOf(const std::string& language) {
  const std::vector<TokenKind> kinds = TokenKinds();
  const std::vector<Wrapper> wrappers = Wrappers(language);
  const std::vector<Carrier> carriers = Carriers(language);
  std::vector<Line> lines;
  size_t group = 0;
  for (const TokenKind& kind : kinds) {
    for (const Wrapper& wrapper : wrappers) {
      if (!Wraps(wrapper, kind)) continue;
      for (const Carrier& carrier : carriers) {
        if (carrier.rule == "label" && !kind.in_labels) continue;
        for (const std::string& token : kind.tokens) {
          const std::string wrapped = absl::StrCat(wrapper.open, token, wrapper.close);
          lines.push_back({absl::StrReplaceAll(carrier.text, {{"<T>", wrapped}}), wrapped,
                           carrier.rule, group});
        }
        ++group;
      }
    }
  }
  return lines;
}

// The faults of a program's outputs, one for each line of `lines`: a token
// not held once, as written with its pair around it, and a line that reads
// otherwise around its token than the first of its group.
std::vector<std::string> Faults(const std::vector<Line>& lines,
                                const std::vector<std::string>& outputs) {
  std::vector<std::string> faults;
  std::map<size_t, size_t> first_of_group;
  std::map<std::string, int> by_rule;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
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

class KeptTokensCarriersTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    lines_ = LinesOf(from_);
  }

  // Runs `program` on `input`; its standard output.
  std::string Run(const std::string& program, const std::string& name,
                  const std::string& input, bool as_standard_input) {
    const int exit_code = ProgramRunTest::Run(program, name, input, as_standard_input);
    // The translator's 1 says some word was copied through.
    EXPECT_TRUE(exit_code == 0 || (as_standard_input && exit_code == 1))
        << exit_code << " " << Read("err");
    return Read("out");
  }

  std::string Input() const {
    std::string input;
    for (const Line& line : lines_) absl::StrAppend(&input, line.text, "\n");
    return input;
  }

  std::vector<std::string> OutputLines(const std::string& out) const {
    std::vector<std::string> outputs = absl::StrSplit(out, '\n');
    EXPECT_EQ(outputs.size(), lines_.size() + 1);
    outputs.resize(lines_.size());
    return outputs;
  }

  std::vector<Line> lines_;
};

TEST_P(KeptTokensCarriersTest, TheTranslatorKeepsEveryTokenUnderEveryRule) {
  const std::vector<std::string> faults =
      Faults(lines_, OutputLines(Run(LW_TRANSLATE_PROGRAM, "in", Input(), true)));
  EXPECT_THAT(faults, IsEmpty()) << absl::StrJoin(faults, "\n");
}

TEST_P(KeptTokensCarriersTest, TheLocaliserKeepsEveryTokenInAFileOfStrings) {
  const std::vector<std::string> faults =
      Faults(lines_, OutputLines(Run(LW_LOCALIZE_PROGRAM, "strings.txt", Input(), false)));
  EXPECT_THAT(faults, IsEmpty()) << absl::StrJoin(faults, "\n");
}

TEST_P(KeptTokensCarriersTest, TheLocaliserKeepsEveryTokenInItsSuggestions) {
  std::string pot = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const Line& line : lines_) {
    pot += "\n";
    AppendField("msgid", line.text, "\n", "\n", &pot);
    AppendField("msgstr", "", "\n", "\n", &pot);
  }
  const std::string po = Run(LW_LOCALIZE_PROGRAM, "strings.pot", pot, false);
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(po);
  ASSERT_TRUE(catalog.ok()) << catalog.status();
  std::map<std::string, std::string> localized;
  for (const GettextEntry& entry : catalog->entries()) {
    const GettextMessage message = catalog->Message(entry);
    if (message.IsHeader()) continue;
    ASSERT_EQ(message.translations.size(), 1u) << message.id;
    // An empty msgstr leaves the entry's own text in use.
    localized[message.id] =
        message.translations[0].empty() ? message.id : message.translations[0];
  }
  std::vector<std::string> outputs;
  for (const Line& line : lines_) {
    const auto found = localized.find(line.text);
    outputs.push_back(found == localized.end() ? "(missing)" : found->second);
  }
  const std::vector<std::string> faults = Faults(lines_, outputs);
  EXPECT_THAT(faults, IsEmpty()) << absl::StrJoin(faults, "\n");
}

INSTANTIATE_TEST_SUITE_P(BothDirections, KeptTokensCarriersTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
