// Numbers in words and digits counting a noun or a unit of time, through
// lingoweave-translate (lines of its standard input) and
// lingoweave-localize (a file of strings), both ways; each output judged by
// number_words_testing.h's own reader: the same number, the noun in the
// count's number, no direction the source does not give.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/localize/number_words_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using number_words::Case;

// The sample of counts from a hundred up to a million, beside 0 to 100.
constexpr int kSampledCounts = 200;

// The program's line for each case; empty where it failed (`failure` says
// why).
std::vector<std::string> RunProgram(const std::string& program, bool standard_input,
                                    const std::string& from, const std::vector<Case>& cases,
                                    std::string* failure) {
  char pattern[] = "/tmp/lingoweave_number_words-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    *failure = "cannot make a temporary directory";
    return {};
  }
  const std::string dir = pattern;
  std::string input;
  for (const Case& c : cases) absl::StrAppend(&input, c.source, "\n");
  const int exit = both_programs::internal::RunIn(dir, program, from, from == "en" ? "de" : "en",
                                                  "lines.txt", input, standard_input);
  std::vector<std::string> out =
      absl::StrSplit(both_programs::ReadFileBytes(dir + "/out"), '\n');
  // The translator's 1 says a word was copied through.
  if ((exit != 0 && exit != 1) || out.size() != cases.size() + 1) {
    *failure = absl::StrCat(program, ": exit ", exit, ", ", out.size(), " lines, ",
                            both_programs::ReadFileBytes(dir + "/err"));
    out.clear();
  } else {
    out.pop_back();
  }
  std::filesystem::remove_all(dir);
  return out;
}

TEST(NumberWordsPropertyTest, EveryCountKeepsItsNumberAndItsNounsNumber) {
  for (const std::string from : {"en", "de"}) {
    const std::vector<Case> cases = number_words::Cases(from == "en", kSampledCounts);
    for (const auto& [program, standard_input] :
         {std::make_pair(std::string(LW_TRANSLATE_PROGRAM), true),
          std::make_pair(std::string(LW_LOCALIZE_PROGRAM), false)}) {
      std::string failure;
      const std::vector<std::string> out =
          RunProgram(program, standard_input, from, cases, &failure);
      ASSERT_EQ(out.size(), cases.size()) << failure;
      std::vector<std::string> wrong;
      for (size_t i = 0; i < cases.size(); ++i) {
        const std::string fault = number_words::Judge(cases[i], from == "en", out[i]);
        if (!fault.empty()) {
          wrong.push_back(absl::StrCat(cases[i].source, " -> ", out[i], " (", fault, ")"));
        }
      }
      EXPECT_TRUE(wrong.empty()) << program << " from " << from << ": " << wrong.size()
                                 << " of " << cases.size() << ":\n"
                                 << absl::StrJoin(wrong, "\n");
    }
  }
}

}  // namespace
}  // namespace lingoweave::localize
