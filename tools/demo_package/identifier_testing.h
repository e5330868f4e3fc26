// Program identifiers among a package's answers, for tests. Key and symbol
// names are names ("MonBrightnessUp"): no answer is one, in whatever case
// it is written, unless its source holds one. What the interface wording
// (tools/gen_interface_vocabulary.py) names as a whole tells an identifier
// that a label's sense writes in lower case ("monbrightnessup").
#ifndef TOOLS_DEMO_PACKAGE_IDENTIFIER_TESTING_H_
#define TOOLS_DEMO_PACKAGE_IDENTIFIER_TESTING_H_

#include <cstddef>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict::demo::testing {

// Whether the word is shaped as a program's identifier: ASCII letters and
// digits whose words are joined by a change of case ("MonBrightnessUp") or
// by underscores ("KP_Enter"), or an X keysym ("XF86Eject").
inline bool IsIdentifierShaped(absl::string_view word) {
  if (word.empty() || !absl::ascii_isalpha(word[0])) return false;
  bool joined = absl::StartsWith(word, "XF86");
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '_') {
      if (i + 1 == word.size() || word[i + 1] == '_') return false;
      joined = true;
    } else if (!absl::ascii_isalnum(c)) {
      return false;
    } else if (i > 0 && absl::ascii_islower(word[i - 1]) &&
               absl::ascii_isupper(c)) {
      joined = true;
    }
  }
  return joined;
}

// The identifiers of an interface wording file (word list lines
// "language<TAB>kind<TAB>key<TAB>part of speech<TAB>answer").
class WordingIdentifiers {
 public:
  explicit WordingIdentifiers(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string> fields = absl::StrSplit(line, '\t');
      if (fields.size() != 5) {
        ADD_FAILURE() << path << ": not a word list line: " << line;
        continue;
      }
      for (const std::string* text : {&fields[2], &fields[4]}) {
        if (IsIdentifierShaped(*text)) {
          named_.insert(absl::AsciiStrToLower(*text));
        }
        for (absl::string_view word : absl::StrSplit(*text, ' ')) {
          if (IsIdentifierShaped(word)) {
            held_.insert(absl::AsciiStrToLower(word));
          }
        }
      }
      if (fields[1] == "=") keys_.emplace_back(fields[0], fields[2]);
    }
  }

  // (language, key) of each headword of the file, in its order.
  const std::vector<std::pair<std::string, std::string>>& keys() const {
    return keys_;
  }

  // Whether the answer is an identifier: shaped as one, or in any case
  // what a key or answer of the wording is as a whole.
  bool NamesAKey(absl::string_view answer) const {
    return IsIdentifierShaped(answer) ||
           named_.count(absl::AsciiStrToLower(answer)) != 0;
  }

  // Whether a word of the source text is an identifier: shaped as one, or
  // in any case one that a key or answer of the wording holds among its
  // words (a label entry's key writes "autocorrect" in lower case).
  bool HoldsIdentifier(absl::string_view source) const {
    for (absl::string_view word :
         absl::StrSplit(source, ' ', absl::SkipEmpty())) {
      if (IsIdentifierShaped(word) ||
          held_.count(absl::AsciiStrToLower(word)) != 0) {
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<std::pair<std::string, std::string>> keys_;
  std::set<std::string> named_;
  std::set<std::string> held_;
};

}  // namespace translating::native_app::mergeddict::demo::testing

#endif  // TOOLS_DEMO_PACKAGE_IDENTIFIER_TESTING_H_
