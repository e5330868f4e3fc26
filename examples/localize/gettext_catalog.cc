#include "examples/localize/gettext_catalog.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <map>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "util/utf8/internal/unilib.h"

namespace lingoweave::localize {
namespace {

// Quoted in errors, clipped so that a long line does not flood them.
std::string Quoted(absl::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() <= kShown) return absl::StrCat("'", text, "'");
  // Cut at a character boundary.
  size_t cut = kShown;
  while (cut > 0 && UniLib::IsTrailByte(text[cut])) --cut;
  return absl::StrCat("'", text.substr(0, cut), "...'");
}

absl::Status LineError(int line, absl::string_view what) {
  return absl::InvalidArgumentError(absl::StrCat("line ", line, ": ", what));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

absl::string_view StripBlanks(absl::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The escapes a catalogue's strings use by name ("\n"), and the byte of
// each, in the same order: the reader and the writer share them.
constexpr absl::string_view kNamedEscapes = "ntrabfv\\\"";
constexpr absl::string_view kEscapedBytes = "\n\t\r\a\b\f\v\\\"";
static_assert(kNamedEscapes.size() == kEscapedBytes.size());

// Decodes the C string that opens `text` (at its '"') and appends it to
// `out`; only blanks may follow it on the line.
absl::Status AppendQuoted(absl::string_view text, int line, std::string* out) {
  if (text.empty() || text.front() != '"') {
    return LineError(line, absl::StrCat("expected a quoted string, found ", Quoted(text)));
  }
  size_t i = 1;
  std::string decoded;
  while (true) {
    if (i >= text.size()) return LineError(line, "unterminated string");
    const char c = text[i++];
    if (c == '"') break;
    if (c != '\\') {
      decoded.push_back(c);
      continue;
    }
    if (i >= text.size()) return LineError(line, "unterminated string");
    const char e = text[i++];
    if (const size_t named = kNamedEscapes.find(e); named != absl::string_view::npos) {
      decoded.push_back(kEscapedBytes[named]);
      continue;
    }
    switch (e) {
      case 'x': {
        int value = 0;
        int digits = 0;
        while (digits < 2 && i < text.size() && absl::ascii_isxdigit(text[i])) {
          const char h = absl::ascii_tolower(text[i++]);
          value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
          ++digits;
        }
        if (digits == 0) return LineError(line, "bad escape '\\x' without hex digits");
        decoded.push_back(static_cast<char>(value));
        break;
      }
      default: {
        if (!IsOctal(e)) {
          return LineError(
              line, absl::StrCat("bad escape ", Quoted(absl::StrCat("\\", std::string(1, e)))));
        }
        int value = e - '0';
        for (int digits = 1; digits < 3 && i < text.size() && IsOctal(text[i]); ++digits) {
          value = value * 8 + (text[i++] - '0');
        }
        if (value > 0xFF) return LineError(line, "bad escape: octal value above \\377");
        decoded.push_back(static_cast<char>(value));
        break;
      }
    }
  }
  if (!StripBlanks(text.substr(i)).empty()) {
    return LineError(
        line, absl::StrCat("text after the closing quote: ", Quoted(StripBlanks(text.substr(i)))));
  }
  // Escapes can spell any byte: the strings must stay text.
  if (!CheckTextBytes(decoded).ok()) {
    return LineError(line, "the string's escapes make a NUL byte or bytes that are not UTF-8");
  }
  out->append(decoded);
  return absl::OkStatus();
}

// An entry as it is read: which keywords it has had.
struct PendingEntry {
  GettextEntry entry;
  bool hasContext = false;
  bool hasId = false;
  // The string that a continuation line extends, null before a keyword.
  std::string* open = nullptr;

  bool HasKeyword() const { return hasContext || hasId; }
  bool Complete() const { return !entry.translations.empty(); }
};

// Parses "msgstr[N]"'s index; none when `keyword` has another form.
absl::optional<size_t> PluralIndex(absl::string_view keyword) {
  if (!absl::ConsumePrefix(&keyword, "msgstr[") || !absl::ConsumeSuffix(&keyword, "]") ||
      keyword.empty() || keyword.size() > 3) {
    return absl::nullopt;
  }
  size_t index = 0;
  for (const char c : keyword) {
    if (!absl::ascii_isdigit(c)) return absl::nullopt;
    index = index * 10 + (c - '0');
  }
  return index;
}

class Reader {
 public:
  absl::StatusOr<GettextCatalog> Read(absl::string_view bytes) {
    if (absl::Status text = CheckTextBytes(bytes); !text.ok()) return text;
    int line = 0;
    for (absl::string_view raw : absl::StrSplit(bytes, '\n')) {
      ++line;
      while (absl::ConsumeSuffix(&raw, "\r")) {
      }
      if (absl::Status read = ReadLine(StripBlanks(raw), line); !read.ok()) return read;
    }
    if (absl::Status ended = EndEntry(); !ended.ok()) return ended;
    catalog_.trailingComments = std::move(pending_.entry.comments);
    return std::move(catalog_);
  }

 private:
  absl::Status ReadLine(absl::string_view text, int line) {
    if (text.empty()) return absl::OkStatus();
    if (text.front() == '#') {
      if (pending_.HasKeyword() && !pending_.Complete()) {
        return LineError(line, "a comment inside an entry, before its msgstr");
      }
      if (pending_.Complete()) {
        if (absl::Status ended = EndEntry(); !ended.ok()) return ended;
      }
      pending_.entry.comments.emplace_back(text);
      pending_.open = nullptr;
      return absl::OkStatus();
    }
    if (text.front() == '"') {
      if (pending_.open == nullptr) return LineError(line, "a string outside an entry");
      return AppendQuoted(text, line, pending_.open);
    }
    size_t keywordEnd = 0;
    while (keywordEnd < text.size() && !IsBlank(text[keywordEnd]) && text[keywordEnd] != '"') {
      ++keywordEnd;
    }
    const absl::string_view keyword = text.substr(0, keywordEnd);
    const absl::string_view rest = StripBlanks(text.substr(keywordEnd));
    if (keyword == "msgctxt" || keyword == "msgid") {
      if (pending_.Complete()) {
        if (absl::Status ended = EndEntry(); !ended.ok()) return ended;
      }
      if (keyword == "msgctxt") {
        if (pending_.HasKeyword())
          return LineError(line, "msgctxt after the entry's msgctxt or msgid");
        pending_.hasContext = true;
        pending_.entry.context.emplace();
        pending_.entry.line = line;
        return Open(&*pending_.entry.context, rest, line);
      }
      if (pending_.hasId) return LineError(line, "msgid after a msgid without msgstr");
      pending_.hasId = true;
      if (pending_.entry.line == 0) pending_.entry.line = line;
      return Open(&pending_.entry.id, rest, line);
    }
    if (keyword == "msgid_plural") {
      if (!pending_.hasId) return LineError(line, "msgid_plural without msgid");
      if (pending_.entry.pluralId.has_value()) return LineError(line, "a second msgid_plural");
      if (pending_.Complete()) return LineError(line, "msgid_plural after msgstr");
      pending_.entry.pluralId.emplace();
      return Open(&*pending_.entry.pluralId, rest, line);
    }
    if (keyword == "msgstr") {
      if (!pending_.hasId) return LineError(line, "msgstr without msgid");
      if (pending_.entry.pluralId.has_value()) {
        return LineError(line, "msgstr in a plural entry: it takes msgstr[0], msgstr[1], ...");
      }
      // After a whole entry, a msgstr starts nothing.
      if (pending_.Complete()) return LineError(line, "msgstr without msgid");
      pending_.entry.translations.emplace_back();
      return Open(&pending_.entry.translations.back(), rest, line);
    }
    if (const absl::optional<size_t> index = PluralIndex(keyword)) {
      if (!pending_.hasId) return LineError(line, "msgstr without msgid");
      if (!pending_.entry.pluralId.has_value()) {
        return LineError(line, absl::StrCat(keyword, " in an entry without msgid_plural"));
      }
      if (*index != pending_.entry.translations.size()) {
        return LineError(line, absl::StrCat(keyword, " out of order: expected msgstr[",
                                            pending_.entry.translations.size(), "]"));
      }
      pending_.entry.translations.emplace_back();
      return Open(&pending_.entry.translations.back(), rest, line);
    }
    return LineError(line, absl::StrCat("unknown keyword ", Quoted(keyword)));
  }

  absl::Status Open(std::string* field, absl::string_view rest, int line) {
    pending_.open = field;
    return AppendQuoted(rest, line, field);
  }

  // Ends the pending entry, if it has keywords.
  absl::Status EndEntry() {
    if (!pending_.HasKeyword()) return absl::OkStatus();
    GettextEntry& entry = pending_.entry;
    if (!pending_.hasId) return LineError(entry.line, "msgctxt without msgid");
    if (!pending_.Complete()) {
      return LineError(entry.line, entry.pluralId.has_value() ? "msgid_plural without msgstr[0]"
                                                              : "msgid without msgstr");
    }
    auto [first, inserted] = seen_.emplace(std::make_pair(entry.context, entry.id), entry.line);
    if (!inserted) {
      return LineError(entry.line, absl::StrCat("a second entry for msgid ", Quoted(entry.id),
                                                " (the first is at line ", first->second, ")"));
    }
    catalog_.entries.push_back(std::move(entry));
    pending_ = PendingEntry();
    return absl::OkStatus();
  }

  GettextCatalog catalog_;
  PendingEntry pending_;
  std::map<std::pair<absl::optional<std::string>, std::string>, int> seen_;
};

// `text` as a C string in quotes, the form AppendQuoted reads.
std::string QuotedC(absl::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (const size_t escaped = kEscapedBytes.find(c); escaped != absl::string_view::npos) {
      out += '\\';
      out += kNamedEscapes[escaped];
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {  // other controls in octal
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

// `keyword` and its string; a string with inner line breaks as gettext
// writes it, one line of the text per line of the file.
void AppendField(absl::string_view keyword, absl::string_view text, std::string* out) {
  const size_t innerBreak = text.find('\n');
  if (innerBreak == absl::string_view::npos || innerBreak + 1 == text.size()) {
    absl::StrAppend(out, keyword, " ", QuotedC(text), "\n");
    return;
  }
  absl::StrAppend(out, keyword, " \"\"\n");
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const size_t length = end == absl::string_view::npos ? text.size() : end + 1;
    absl::StrAppend(out, QuotedC(text.substr(0, length)), "\n");
    text.remove_prefix(length);
  }
}

bool IsFlagLine(absl::string_view comment) { return absl::StartsWith(comment, "#,"); }

}  // namespace

std::vector<std::string> GettextEntry::Flags() const {
  std::vector<std::string> flags;
  for (absl::string_view comment : comments) {
    if (!absl::ConsumePrefix(&comment, "#,")) continue;
    for (absl::string_view flag : absl::StrSplit(comment, ',')) {
      flag = StripBlanks(flag);
      if (!flag.empty()) flags.emplace_back(flag);
    }
  }
  return flags;
}

void GettextEntry::AddFlag(absl::string_view flag) {
  const std::vector<std::string> flags = Flags();
  if (std::find(flags.begin(), flags.end(), flag) != flags.end()) return;
  auto flagLine = std::find_if(comments.begin(), comments.end(),
                               [](const std::string& comment) { return IsFlagLine(comment); });
  if (flagLine != comments.end()) {
    absl::string_view rest = StripBlanks(absl::string_view(*flagLine).substr(2));
    *flagLine = rest.empty() ? absl::StrCat("#, ", flag) : absl::StrCat("#, ", flag, ", ", rest);
    return;
  }
  // Flags stand before the previous strings ("#|") and obsolete lines.
  auto before = std::find_if(comments.begin(), comments.end(), [](const std::string& comment) {
    return absl::StartsWith(comment, "#|") || absl::StartsWith(comment, "#~");
  });
  comments.insert(before, absl::StrCat("#, ", flag));
}

void GettextEntry::RemoveFlag(absl::string_view flag) {
  for (auto it = comments.begin(); it != comments.end();) {
    if (!IsFlagLine(*it)) {
      ++it;
      continue;
    }
    std::vector<std::string> kept;
    for (absl::string_view each : absl::StrSplit(absl::string_view(*it).substr(2), ',')) {
      each = StripBlanks(each);
      if (!each.empty() && each != flag) kept.emplace_back(each);
    }
    if (kept.empty()) {
      it = comments.erase(it);
    } else {
      *it = absl::StrCat("#, ", absl::StrJoin(kept, ", "));
      ++it;
    }
  }
}

void GettextEntry::AddTranslatorComment(absl::string_view text) {
  // One comment line per line of the text: a line break would end the
  // comment.
  std::vector<std::string> lines;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    lines.push_back(absl::StrCat("# ", absl::StripTrailingAsciiWhitespace(line)));
  }
  comments.insert(comments.begin(), lines.begin(), lines.end());
}

bool GettextEntry::operator==(const GettextEntry& other) const {
  return comments == other.comments && context == other.context && id == other.id &&
         pluralId == other.pluralId && translations == other.translations;
}

GettextEntry* GettextCatalog::Header() {
  for (GettextEntry& entry : entries) {
    if (entry.IsHeader()) return &entry;
  }
  return nullptr;
}

absl::StatusOr<GettextCatalog> ReadGettextCatalog(absl::string_view bytes) {
  return Reader().Read(bytes);
}

std::string WriteGettextCatalog(const GettextCatalog& catalog) {
  std::string out;
  for (const GettextEntry& entry : catalog.entries) {
    if (!out.empty()) out += "\n";
    for (const std::string& comment : entry.comments) absl::StrAppend(&out, comment, "\n");
    if (entry.context.has_value()) AppendField("msgctxt", *entry.context, &out);
    AppendField("msgid", entry.id, &out);
    if (entry.pluralId.has_value()) {
      AppendField("msgid_plural", *entry.pluralId, &out);
      // At least msgstr[0]: msgfmt wants one.
      for (size_t i = 0; i < std::max<size_t>(entry.translations.size(), 1); ++i) {
        AppendField(absl::StrCat("msgstr[", i, "]"),
                    i < entry.translations.size() ? entry.translations[i] : "", &out);
      }
    } else {
      AppendField("msgstr", entry.translations.empty() ? "" : entry.translations.front(), &out);
    }
  }
  if (!catalog.trailingComments.empty() && !out.empty()) out += "\n";
  for (const std::string& comment : catalog.trailingComments) absl::StrAppend(&out, comment, "\n");
  return out;
}

void SetHeaderField(std::string* header, absl::string_view name, absl::string_view value) {
  const std::string field = absl::StrCat(name, ": ", value, "\n");
  size_t start = 0;
  while (start < header->size()) {
    size_t end = header->find('\n', start);
    end = end == std::string::npos ? header->size() : end + 1;
    const absl::string_view line = absl::string_view(*header).substr(start, end - start);
    const size_t colon = line.find(':');
    if (colon != absl::string_view::npos &&
        absl::EqualsIgnoreCase(StripBlanks(line.substr(0, colon)), name)) {
      header->replace(start, end - start, field);
      return;
    }
    start = end;
  }
  if (!header->empty() && header->back() != '\n') header->push_back('\n');
  header->append(field);
}

absl::Status CheckTextBytes(absl::string_view bytes) {
  int line = 0;
  for (absl::string_view text : absl::StrSplit(bytes, '\n')) {
    ++line;
    if (text.size() > static_cast<size_t>(INT_MAX)) {
      return LineError(line, "a line longer than 2 GiB");
    }
    const size_t valid = static_cast<size_t>(UniLib::SpanStructurallyValid(text));
    const size_t nul = text.substr(0, valid).find('\0');
    if (nul != absl::string_view::npos) {
      return absl::InvalidArgumentError(absl::StrCat("line ", line, ", byte ", nul + 1,
                                                     ": a NUL byte, which text does not hold"));
    }
    if (valid < text.size()) {
      return absl::InvalidArgumentError(
          absl::StrCat("line ", line, ", byte ", valid + 1, ": bytes that are not UTF-8"));
    }
  }
  return absl::OkStatus();
}

}  // namespace lingoweave::localize
