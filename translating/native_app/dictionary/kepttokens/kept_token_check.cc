#include "translating/native_app/dictionary/kepttokens/kept_token_check.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"

namespace translating::native_app::mergeddict {

void CheckKeptTokens(const TextReading& reading, absl::string_view answer,
                     std::vector<AnswerFinding>* findings) {
  const auto alnum = [](char c) { return absl::ascii_isalnum(static_cast<unsigned char>(c)); };
  const absl::string_view source = reading.text();
  // Each kept token once, in the order it first stands, with how often it
  // stands and whether the source writes it against a letter or digit
  // anywhere ("%1the"): then its answer may too.
  struct Needed {
    absl::string_view text;
    size_t count;
    bool may_glue;
    bool undecided;
  };
  std::vector<Needed> needed;
  absl::flat_hash_map<absl::string_view, size_t> place_of;
  for (const TextToken& token : reading.tokens()) {
    if (token.kept == KeptAs::kNotKept) continue;
    const absl::string_view text = reading.TokenText(token);
    const bool glued = (token.begin > 0 && alnum(source[token.begin - 1])) ||
                       (token.end < source.size() && alnum(source[token.end]));
    const auto [it, first] = place_of.try_emplace(text, needed.size());
    const bool undecided = token.kept == KeptAs::kUndecided;
    if (first) {
      needed.push_back({text, 1, glued, undecided});
    } else {
      ++needed[it->second].count;
      needed[it->second].may_glue = needed[it->second].may_glue || glued;
      needed[it->second].undecided = needed[it->second].undecided || undecided;
    }
  }
  for (const auto& [text, count, may_glue, undecided] : needed) {
    size_t found = 0;
    for (size_t at = 0; (at = answer.find(text, at)) != absl::string_view::npos;
         at += text.size()) {
      // Not inside a longer word: "SYNC" is not kept in "SYNCHRONISIEREN".
      const size_t after = at + text.size();
      if (!may_glue && ((alnum(text.front()) && at > 0 && alnum(answer[at - 1])) ||
                        (alnum(text.back()) && after < answer.size() && alnum(answer[after])))) {
        continue;
      }
      ++found;
    }
    if (found >= count) {
      if (undecided) AddFinding(AnswerFault::kKeptUndecided, std::string(text), findings);
      continue;
    }
    AddFinding(AnswerFault::kKeptTokenChanged,
               found == 0 ? absl::StrCat("\"", text, "\" lost")
                          : absl::StrCat("\"", text, "\" kept ", found, " of ", count, " times"),
               findings);
  }
}

}  // namespace translating::native_app::mergeddict
