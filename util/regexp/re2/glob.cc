#include "util/regexp/re2/glob.h"

#include <algorithm>
#include <cstring>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "re2/re2.h"

namespace util {
namespace {

bool IsGlobMeta(char c) {
  return c == '*' || c == '?' || c == '[' || c == '\\';
}

// Index by the options: [dot_allowed][underscore_allowed].
struct StarFragments {
  const char* alone_inside;
  const char* alone_start;
  const char* question_inside;
  const char* question_start;
};

struct RecursiveFragments {
  const char* alone_inside;
  const char* alone_start;
  const char* question_inside;
  const char* question_start;
  const char* slash_inside;
  const char* slash_start;
};

const StarFragments kStar[2][2] = {
    {{"[^/]*", "(?:[^/._][._]*)*", "[^/]+", "[^/._][^/]*"},
     {"[^/]*", "(?:[^/.]\\.*)*", "[^/]+", "[^/.][^/]*"}},
    {{"[^/]*", "(?:[^/_]_*)*", "[^/]+", "[^/_][^/]*"},
     {"[^/]*", "[^/]*", "[^/]+", "[^/]+"}},
};

const RecursiveFragments kRecursive[2][2] = {
    {{"[._]*(?:/|[^/._][._]*)*", "(?:/|[^/._][._]*)*",
      "(?:[^/]+|[^/]*(?:/+[^/._][^/]*)+)", "(?:/|[^/._][._]*)*[^/._][._]*",
      "[._]*(?:/|[^/._][._]*)*/", "(?:(?:/|[^/._][._]*)*/|)"},
     {"\\.*(?:/|[^/.]\\.*)*", "(?:/|[^/.]\\.*)*",
      "(?:[^/]+|[^/]*(?:/+[^/.][^/]*)+)", "(?:/|[^/.]\\.*)*[^/.]\\.*",
      "\\.*(?:/|[^/.]\\.*)*/", "(?:(?:/|[^/.]\\.*)*/|)"}},
    {{"_*(?:/|[^/_]_*)*", "(?:/|[^/_]_*)*",
      "(?:[^/]+|[^/]*(?:/+[^/_][^/]*)+)", "(?:/|[^/_]_*)*[^/_]_*",
      "_*(?:/|[^/_]_*)*/", "(?:(?:/|[^/_]_*)*/|)"},
     {".*", ".*", ".*[^/]", ".*[^/]", ".*/", "(?:.*/|)"}},
};

const char* const kQuestionStart[2][2] = {{"[^/._]", "[^/.]"},
                                          {"[^/_]", "[^/]"}};

// Bytes of the UTF-8 sequence that starts with `lead`; 1 for a byte that
// starts none (RE2 refuses the expression then).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// One character of a class, as RE2 reads it literally.
void AppendClassCharacter(absl::string_view character, std::string* out) {
  if (character.size() == 1 &&
      (character[0] == '\\' || character[0] == ']' || character[0] == '^')) {
    out->push_back('\\');
  }
  out->append(character.data(), character.size());
}

// Writes the character class starting at glob[open] ("[") and closing at
// glob[close] ("]"). Characters are whole UTF-8 sequences, and a backslash
// is an ordinary member, as the closing bracket is found without escapes.
void AppendClass(absl::string_view glob, size_t open, size_t close,
                 std::string* out) {
  out->push_back('[');
  const size_t members_start = out->size();
  size_t k = open + 1;
  bool negated = false;
  if (k < close && (glob[k] == '^' || glob[k] == '!')) {
    out->append("^/");
    negated = true;
    ++k;
  }
  auto character_at = [&glob, close](size_t at) {
    return glob.substr(
        at, std::min(SequenceLength(static_cast<unsigned char>(glob[at])),
                     close - at));
  };
  while (k < close) {
    const absl::string_view first = character_at(k);
    const size_t after = k + first.size();
    if (first == "[" && after < close && glob[after] == ':') {
      // No named classes: the bracket is literal.
      out->append("\\[:");
      k += 2;
    } else if (first == "/") {
      ++k;
    } else if (after + 1 < close && glob[after] == '-') {
      const absl::string_view last = character_at(after + 1);
      const unsigned char low = static_cast<unsigned char>(first[0]);
      const unsigned char high = static_cast<unsigned char>(last[0]);
      if (!negated && low < '0' && high > '.') {
        // Keep "/" out of the class: split the range around it.
        if (low < '/') {
          AppendClassCharacter(first, out);
          out->append("-.");
        }
        if (high >= '0') {
          out->append("0-");
          AppendClassCharacter(last, out);
        }
      } else {
        AppendClassCharacter(first, out);
        out->push_back('-');
        AppendClassCharacter(last, out);
      }
      k = after + 1 + last.size();
    } else {
      AppendClassCharacter(first, out);
      k = after;
    }
  }
  if (out->size() == members_start) {
    // Only "/", which no class matches: a class of nothing.
    out->append("^\\x00-\\x{10FFFF}");
  }
  out->push_back(']');
}

}  // namespace

absl::StatusOr<std::string> GlobToRegexp(absl::string_view glob,
                                         const GlobOptions& options) {
  const int dot = options.dot_allowed ? 1 : 0;
  const int underscore = options.underscore_allowed ? 1 : 0;
  std::string out = "^";
  bool at_start = true;
  size_t i = 0;
  while (i < glob.size()) {
    const char c = glob[i];
    bool next_at_start = false;
    if (std::strchr("$()+.^{|}", c) != nullptr) {
      out.push_back('\\');
      out.push_back(c);
      ++i;
    } else if (c == '*') {
      size_t stars = 0;
      while (i < glob.size() && glob[i] == '*') {
        ++stars;
        ++i;
      }
      const bool recursive = stars >= 2 && options.recursive;
      const char next = i < glob.size() ? glob[i] : '\0';
      if (recursive) {
        const RecursiveFragments& f = kRecursive[dot][underscore];
        if (next == '?') {
          ++i;
          out.append(at_start ? f.question_start : f.question_inside);
        } else if (next == '/') {
          ++i;
          out.append(at_start ? f.slash_start : f.slash_inside);
          next_at_start = true;
        } else {
          out.append(at_start ? f.alone_start : f.alone_inside);
        }
      } else {
        const StarFragments& f = kStar[dot][underscore];
        if (next == '?') {
          ++i;
          out.append(at_start ? f.question_start : f.question_inside);
        } else {
          out.append(at_start ? f.alone_start : f.alone_inside);
        }
      }
    } else if (c == '?') {
      out.append(at_start ? kQuestionStart[dot][underscore] : "[^/]");
      ++i;
    } else if (c == '[') {
      const size_t close =
          glob.size() - i >= 3 ? glob.find(']', i + 2) : absl::string_view::npos;
      if (close == absl::string_view::npos) {
        out.append("\\[");
        ++i;
      } else {
        AppendClass(glob, i, close, &out);
        i = close + 1;
      }
    } else if (c == '\\') {
      const unsigned char escaped =
          i + 1 < glob.size() ? static_cast<unsigned char>(glob[i + 1]) : 0;
      if (i + 1 == glob.size()) {
        out.append("\\\\");
        ++i;
      } else if (absl::ascii_isalnum(escaped) || escaped >= 0x80) {
        // The letter, digit or non-ASCII character is handled on its own
        // (RE2 reads none of them escaped as themselves).
        ++i;
        continue;
      } else {
        out.append(glob.data() + i, 2);
        i += 2;
      }
    } else {
      out.push_back(c);
      next_at_start = c == '/';
      ++i;
    }
    at_start = next_at_start;
  }
  out.push_back('$');
  RE2::Options re2_options;
  re2_options.set_log_errors(false);
  const RE2 compiled(out, re2_options);
  if (!compiled.ok()) {
    return absl::InvalidArgumentError(absl::StrCat(
        "The glob \"", absl::CHexEscape(glob),
        "\" has no regular expression: ", compiled.error()));
  }
  return out;
}

std::string GlobEscape(absl::string_view text) {
  std::string out;
  for (char c : text) {
    if (IsGlobMeta(c)) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

bool GlobUnescape(absl::string_view glob, std::string* out) {
  out->clear();
  bool literal = true;
  for (size_t i = 0; i < glob.size(); ++i) {
    const char c = glob[i];
    if (c == '\\') {
      if (i + 1 == glob.size()) {
        out->push_back(c);
        literal = false;
      } else {
        out->push_back(glob[++i]);
      }
    } else {
      if (IsGlobMeta(c)) literal = false;
      out->push_back(c);
    }
  }
  return literal;
}

std::string CleanUpGlob(absl::string_view glob) {
  std::string out;
  for (size_t i = 0; i < glob.size(); ++i) {
    const char c = glob[i];
    if (c == '\\' && i + 1 < glob.size()) {
      if (IsGlobMeta(glob[i + 1])) out.push_back(c);
      out.push_back(glob[++i]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void ExpandBraces(absl::string_view text, std::vector<std::string>* out) {
  const size_t open = text.find('{');
  if (open == absl::string_view::npos) {
    out->emplace_back(text);
    return;
  }
  const absl::string_view prefix = text.substr(0, open);
  absl::string_view suffix;
  std::vector<absl::string_view> alternatives;
  int depth = 1;
  size_t start = open + 1;
  size_t k = open + 1;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) break;
    } else if (c == ',' && depth == 1) {
      alternatives.push_back(text.substr(start, k - start));
      start = k + 1;
    }
  }
  alternatives.push_back(text.substr(start, k - start));
  if (k < text.size()) suffix = text.substr(k + 1);
  for (absl::string_view alternative : alternatives) {
    std::string expanded(prefix);
    expanded.append(alternative.data(), alternative.size());
    expanded.append(suffix.data(), suffix.size());
    ExpandBraces(expanded, out);
  }
}

}  // namespace util
