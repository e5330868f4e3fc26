#include "util/regexp/re2/glob.h"

#include <cstring>

#include "absl/strings/ascii.h"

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

// Writes the character class starting at glob[open] ("[") and closing at
// glob[close] ("]").
void AppendClass(absl::string_view glob, size_t open, size_t close,
                 std::string* out) {
  out->push_back('[');
  size_t k = open + 1;
  bool negated = false;
  if (k < close && (glob[k] == '^' || glob[k] == '!')) {
    out->append("^/");
    negated = true;
    ++k;
  }
  while (k < close) {
    const char c = glob[k];
    if (c == '[' && k + 1 < close && glob[k + 1] == ':') {
      // No named classes: the bracket is literal.
      out->append("\\[:");
      k += 2;
    } else if (c == '/') {
      ++k;
    } else if (k + 2 < close && glob[k + 1] == '-') {
      const char last = glob[k + 2];
      if (!negated && c < '0' && last > '.') {
        // Keep "/" out of the class: split the range around it.
        if (c < '/') {
          out->push_back(c);
          out->append("-.");
        }
        if (last >= '0') {
          out->append("0-");
          out->push_back(last);
        }
      } else {
        out->append(glob.data() + k, 3);
      }
      k += 3;
    } else {
      out->push_back(c);
      ++k;
    }
  }
  out->push_back(']');
}

}  // namespace

std::string GlobToRegexp(absl::string_view glob, const GlobOptions& options) {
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
      if (i + 1 == glob.size()) {
        out.append("\\\\");
        ++i;
      } else if (absl::ascii_isalnum(static_cast<unsigned char>(glob[i + 1]))) {
        ++i;  // the letter or digit is handled on its own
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
