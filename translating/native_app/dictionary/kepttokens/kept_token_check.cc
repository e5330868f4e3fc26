#include "translating/native_app/dictionary/kepttokens/kept_token_check.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/wordshapes.h"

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
    size_t first_token;
    size_t end_token;
  };
  std::vector<Needed> needed;
  absl::flat_hash_map<absl::string_view, size_t> place_of;
  for (size_t i = 0; i < reading.tokens().size(); ++i) {
    const TextToken& token = reading.tokens()[i];
    if (token.kept == KeptAs::kNotKept) continue;
    const absl::string_view text = reading.TokenText(token);
    const bool glued = (token.begin > 0 && alnum(source[token.begin - 1])) ||
                       (token.end < source.size() && alnum(source[token.end]));
    const auto [it, first] = place_of.try_emplace(text, needed.size());
    const bool undecided = token.kept == KeptAs::kUndecided;
    if (first) {
      needed.push_back({text, 1, glued, undecided, i, i + 1});
    } else {
      ++needed[it->second].count;
      needed[it->second].may_glue = needed[it->second].may_glue || glued;
      needed[it->second].undecided = needed[it->second].undecided || undecided;
    }
  }
  // The longer tokens are found first, and a shorter one is not counted
  // inside them: "USB" is not kept again in "USB-C".
  std::vector<size_t> order(needed.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return needed[a].text.size() > needed[b].text.size();
  });
  std::vector<std::pair<size_t, size_t>> taken;
  const auto inside_taken = [&](size_t at, size_t after) {
    return std::any_of(taken.begin(), taken.end(), [&](const std::pair<size_t, size_t>& span) {
      return at < span.second && span.first < after;
    });
  };
  // Each token's places in a text, as the answer's are counted.
  const auto count_in = [&](absl::string_view text, std::vector<size_t>* counts) {
    taken.clear();
    for (size_t k : order) {
      const Needed& token = needed[k];
      for (size_t at = 0; (at = text.find(token.text, at)) != absl::string_view::npos;
           at += token.text.size()) {
        // Not inside a longer word: "SYNC" is not kept in "SYNCHRONISIEREN".
        const size_t after = at + token.text.size();
        if (!token.may_glue &&
            ((alnum(token.text.front()) && at > 0 && alnum(text[at - 1])) ||
             (alnum(token.text.back()) && after < text.size() && alnum(text[after])))) {
          continue;
        }
        if (inside_taken(at, after)) continue;
        ++(*counts)[k];
        taken.emplace_back(at, after);
      }
    }
  };
  std::vector<size_t> found(needed.size(), 0);
  count_in(answer, &found);
  // The source may hold a token's text beside its kept tokens too ("USB"
  // in "USB-C"): the answer may hold it as often, and not more.
  std::vector<size_t> in_source(needed.size(), 0);
  count_in(source, &in_source);
  for (size_t k = 0; k < needed.size(); ++k) {
    const Needed& token = needed[k];
    // As often as the source holds the token and at most as often as it
    // writes its text; where the source's own tokens overlap ("%s%%s"),
    // as often as its text counts them.
    // A kept word in small letters ("a" of markup) may be a word of the
    // answer too: it is not counted for doubles.
    const size_t least = std::min(token.count, in_source[k]);
    const size_t most = IsLowerWord(token.text) ? std::numeric_limits<size_t>::max()
                                                : std::max(token.count, in_source[k]);
    if (found[k] >= least && found[k] <= most) {
      if (token.undecided) AddFinding(AnswerFault::kKeptUndecided, std::string(token.text), findings);
      continue;
    }
    // A token kept more often than the source holds it is doubled.
    AddFindingAbout(AnswerFault::kKeptTokenChanged,
                    found[k] == 0 ? absl::StrCat("\"", token.text, "\" lost")
                    : found[k] < least
                        ? absl::StrCat("\"", token.text, "\" kept ", found[k], " of ", least,
                                       " times")
                        : absl::StrCat("\"", token.text, "\" written ", found[k], " times, ",
                                       most, " in the source"),
                    token.first_token, token.end_token, {}, findings);
  }
}

}  // namespace translating::native_app::mergeddict
