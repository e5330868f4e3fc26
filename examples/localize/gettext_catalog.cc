#include "examples/localize/gettext_catalog.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/hash/hash.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "util/utf8/internal/unilib.h"

namespace lingoweave::localize {
namespace gettext_catalog_internal {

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

// Blanks as gettext's lexer skips them between tokens.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

absl::string_view StripLeadingBlanks(absl::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

absl::string_view StripBlanks(absl::string_view text) {
  text = StripLeadingBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A line of the text: its content [begin, contentEnd) and its ending
// ("\n", "\r\n", or none on a last line without one) up to `end`.
struct LineSpan {
  size_t begin;
  size_t contentEnd;
  size_t end;
};

LineSpan LineAt(absl::string_view text, size_t begin) {
  const size_t newline = text.find('\n', begin);
  if (newline == absl::string_view::npos) return {begin, text.size(), text.size()};
  const size_t contentEnd = newline > begin && text[newline - 1] == '\r' ? newline - 1 : newline;
  return {begin, contentEnd, newline + 1};
}

absl::string_view Content(absl::string_view text, const LineSpan& line) {
  return text.substr(line.begin, line.contentEnd - line.begin);
}
absl::string_view Ending(absl::string_view text, const LineSpan& line) {
  return text.substr(line.contentEnd, line.end - line.contentEnd);
}

// What a line of a catalogue is, its leading blanks stripped.
enum class LineKind { kBlank, kComment, kKeywords, kObsoleteKeywords };

// The kind, and for keyword lines the keywords and strings after any "#~".
LineKind KindOf(absl::string_view stripped, absl::string_view* keywords) {
  if (stripped.empty()) return LineKind::kBlank;
  if (stripped.front() != '#') {
    *keywords = stripped;
    return LineKind::kKeywords;
  }
  if (!absl::StartsWith(stripped, "#~")) return LineKind::kComment;
  const absl::string_view rest = StripBlanks(stripped.substr(2));
  // "#~" alone is blank to gettext; "#~|" is an obsolete entry's previous
  // string, "#~ #" a comment.
  if (rest.empty()) return LineKind::kBlank;
  if (rest.front() == '|' || rest.front() == '#') return LineKind::kComment;
  *keywords = rest;
  return LineKind::kObsoleteKeywords;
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
  while (true) {
    // Plain bytes up to the next quote or escape, at once.
    const size_t stop = text.find_first_of("\"\\", i);
    if (stop == absl::string_view::npos) return LineError(line, "unterminated string");
    out->append(text.data() + i, stop - i);
    i = stop + 1;
    if (text[stop] == '"') break;
    if (i >= text.size()) return LineError(line, "unterminated string");
    const char e = text[i++];
    if (const size_t named = kNamedEscapes.find(e); named != absl::string_view::npos) {
      out->push_back(kEscapedBytes[named]);
      continue;
    }
    if (e == 'x') {
      int value = 0;
      int digits = 0;
      while (digits < 2 && i < text.size() && absl::ascii_isxdigit(text[i])) {
        const char h = absl::ascii_tolower(text[i++]);
        value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
        ++digits;
      }
      if (digits == 0) return LineError(line, "bad escape '\\x' without hex digits");
      out->push_back(static_cast<char>(value));
      continue;
    }
    if (!IsOctal(e)) {
      return LineError(line,
                       absl::StrCat("bad escape ", Quoted(absl::StrCat("\\", std::string(1, e)))));
    }
    int value = e - '0';
    for (int digits = 1; digits < 3 && i < text.size() && IsOctal(text[i]); ++digits) {
      value = value * 8 + (text[i++] - '0');
    }
    if (value > 0xFF) return LineError(line, "bad escape: octal value above \\377");
    out->push_back(static_cast<char>(value));
  }
  const absl::string_view after = StripBlanks(text.substr(i));
  if (!after.empty()) {
    return LineError(line, absl::StrCat("text after the closing quote: ", Quoted(after)));
  }
  return absl::OkStatus();
}

// A keyword line: its keyword ("msgid", "msgstr[1]") and what follows.
void SplitKeyword(absl::string_view keywords, absl::string_view* keyword,
                  absl::string_view* rest) {
  size_t end = 0;
  while (end < keywords.size() && !IsBlank(keywords[end]) && keywords[end] != '"') ++end;
  *keyword = keywords.substr(0, end);
  *rest = StripBlanks(keywords.substr(end));
}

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

// The flags of one "#," line.
void AppendFlagsOfLine(absl::string_view comment, std::vector<std::string>* flags) {
  if (!absl::ConsumePrefix(&comment, "#,")) return;
  for (absl::string_view flag : absl::StrSplit(comment, ',')) {
    flag = StripBlanks(flag);
    if (!flag.empty() && std::find(flags->begin(), flags->end(), flag) == flags->end()) {
      flags->emplace_back(flag);
    }
  }
}

bool IsFlagLine(absl::string_view comment) { return absl::StartsWith(comment, "#,"); }

// The key that tells entries apart: their context (or none) and msgid. A
// NUL, which no string holds, parts the two.
std::string EntryKey(const absl::optional<std::string>& context, absl::string_view id) {
  return context.has_value() ? absl::StrCat("c", *context, std::string(1, '\0'), id)
                             : absl::StrCat("n", id);
}

// An entry as it is read: which keywords it has had.
struct PendingEntry {
  GettextEntry entry;
  bool hasComments = false;
  bool hasContext = false;
  bool hasId = false;
  bool hasPlural = false;
  size_t translations = 0;
  // Its context and msgid, which tell it apart from the others.
  absl::optional<std::string> context;
  std::string id;
  // The string that a continuation line extends, null before a keyword;
  // the line of its keyword.
  std::string* open = nullptr;
  int openLine = 0;
  bool openObsolete = false;

  bool HasKeyword() const { return hasContext || hasId; }
  bool Complete() const { return translations > 0; }
};

class Reader {
 public:
  explicit Reader(absl::string_view text) : text_(text) {}

  absl::Status Read(std::vector<GettextEntry>* entries) {
    entries_ = entries;
    int line = 0;
    for (size_t begin = 0; begin < text_.size();) {
      const LineSpan span = LineAt(text_, begin);
      ++line;
      if (absl::Status read = ReadLine(span, line); !read.ok()) return read;
      begin = span.end;
    }
    return EndEntry();
  }

 private:
  absl::Status ReadLine(const LineSpan& span, int line) {
    absl::string_view keywords;
    const LineKind kind = KindOf(StripLeadingBlanks(Content(text_, span)), &keywords);
    switch (kind) {
      case LineKind::kBlank:
        return absl::OkStatus();
      case LineKind::kComment:
        if (pending_.HasKeyword() && !pending_.Complete()) {
          return LineError(line, "a comment inside an entry, before its msgstr");
        }
        if (pending_.Complete()) {
          if (absl::Status ended = EndEntry(); !ended.ok()) return ended;
        }
        if (!pending_.hasComments) {
          pending_.hasComments = true;
          pending_.entry.begin = static_cast<uint32_t>(span.begin);
        }
        return absl::OkStatus();
      case LineKind::kKeywords:
      case LineKind::kObsoleteKeywords:
        return ReadKeywords(keywords, kind == LineKind::kObsoleteKeywords, span, line);
    }
    return absl::OkStatus();
  }

  absl::Status ReadKeywords(absl::string_view text, bool obsolete, const LineSpan& span,
                            int line) {
    if (text.front() == '"') {
      if (pending_.open == nullptr) return LineError(line, "a string outside an entry");
      if (obsolete != pending_.openObsolete) return LineError(line, "inconsistent use of #~");
      pending_.entry.end = static_cast<uint32_t>(span.end);
      return AppendQuoted(text, line, pending_.open);
    }
    absl::string_view keyword, rest;
    SplitKeyword(text, &keyword, &rest);
    const bool startsEntry = keyword == "msgctxt" || keyword == "msgid";
    if (startsEntry && pending_.Complete()) {
      if (absl::Status ended = EndEntry(); !ended.ok()) return ended;
    }
    if (pending_.HasKeyword() && obsolete != pending_.entry.obsolete) {
      return LineError(line, "inconsistent use of #~");
    }
    if (absl::Status closed = CloseField(); !closed.ok()) return closed;
    if (keyword == "msgctxt") {
      if (pending_.HasKeyword()) {
        return LineError(line, "msgctxt after the entry's msgctxt or msgid");
      }
      StartKeywords(obsolete, span, line);
      pending_.hasContext = true;
      pending_.context.emplace();
      return Open(&*pending_.context, rest, obsolete, span, line);
    }
    if (keyword == "msgid") {
      if (pending_.hasId) return LineError(line, "msgid after a msgid without msgstr");
      if (!pending_.hasContext) StartKeywords(obsolete, span, line);
      pending_.hasId = true;
      return Open(&pending_.id, rest, obsolete, span, line);
    }
    if (keyword == "msgid_plural") {
      if (!pending_.hasId) return LineError(line, "msgid_plural without msgid");
      if (pending_.hasPlural) return LineError(line, "a second msgid_plural");
      if (pending_.Complete()) return LineError(line, "msgid_plural after msgstr");
      pending_.hasPlural = true;
      return Open(&scratch_, rest, obsolete, span, line);
    }
    if (keyword == "msgstr") {
      // After a whole entry, a msgstr starts nothing.
      if (!pending_.hasId || pending_.Complete()) return LineError(line, "msgstr without msgid");
      if (pending_.hasPlural) {
        return LineError(line, "msgstr in a plural entry: it takes msgstr[0], msgstr[1], ...");
      }
      return OpenTranslation(rest, obsolete, span, line);
    }
    if (const absl::optional<size_t> index = PluralIndex(keyword)) {
      if (!pending_.hasId) return LineError(line, "msgstr without msgid");
      if (!pending_.hasPlural) {
        return LineError(line, absl::StrCat(keyword, " in an entry without msgid_plural"));
      }
      if (*index != pending_.translations) {
        return LineError(line, absl::StrCat(keyword, " out of order: expected msgstr[",
                                            pending_.translations, "]"));
      }
      return OpenTranslation(rest, obsolete, span, line);
    }
    return LineError(line, absl::StrCat("unknown keyword ", Quoted(keyword)));
  }

  void StartKeywords(bool obsolete, const LineSpan& span, int line) {
    pending_.entry.obsolete = obsolete;
    pending_.entry.keywordsBegin = static_cast<uint32_t>(span.begin);
    if (!pending_.hasComments) pending_.entry.begin = pending_.entry.keywordsBegin;
    pending_.entry.line = line;
  }

  absl::Status OpenTranslation(absl::string_view rest, bool obsolete, const LineSpan& span,
                               int line) {
    if (pending_.translations++ == 0) {
      pending_.entry.translationsBegin = static_cast<uint32_t>(span.begin);
    }
    return Open(&scratch_, rest, obsolete, span, line);
  }

  absl::Status Open(std::string* field, absl::string_view rest, bool obsolete,
                    const LineSpan& span, int line) {
    field->clear();
    pending_.open = field;
    pending_.openLine = line;
    pending_.openObsolete = obsolete;
    pending_.entry.end = static_cast<uint32_t>(span.end);
    return AppendQuoted(rest, line, field);
  }

  // Escapes can spell any byte: a whole string must stay text.
  absl::Status CloseField() {
    std::string* field = pending_.open;
    pending_.open = nullptr;
    if (field == nullptr || CheckTextBytes(*field).ok()) return absl::OkStatus();
    return LineError(pending_.openLine,
                     "the string's escapes make a NUL byte or bytes that are not UTF-8");
  }

  // Ends the pending entry, if it has keywords.
  absl::Status EndEntry() {
    if (absl::Status closed = CloseField(); !closed.ok()) return closed;
    if (!pending_.HasKeyword()) return absl::OkStatus();
    const GettextEntry& entry = pending_.entry;
    if (!pending_.hasId) return LineError(entry.line, "msgctxt without msgid");
    if (!pending_.Complete()) {
      return LineError(entry.line, pending_.hasPlural ? "msgid_plural without msgstr[0]"
                                                      : "msgid without msgstr");
    }
    // Obsolete entries are not compiled, so they may repeat a live one.
    if (!entry.obsolete) {
      const std::string key = EntryKey(pending_.context, pending_.id);
      const size_t hash = absl::Hash<absl::string_view>{}(key);
      const auto [first, inserted] =
          firstOfKey_.emplace(hash, static_cast<uint32_t>(entries_->size()));
      if (!inserted) {
        // The same hash: the same entry, unless the hash collides.
        const GettextEntry& earlier = (*entries_)[first->second];
        const GettextMessage message = DecodeMessage(text_, earlier);
        if (EntryKey(message.context, message.id) == key) {
          return LineError(entry.line, absl::StrCat("a second entry for msgid ",
                                                    Quoted(pending_.id), " (the first is at line ",
                                                    earlier.line, ")"));
        }
      }
    }
    entries_->push_back(entry);
    pending_ = PendingEntry();
    return absl::OkStatus();
  }

 public:
  // The entry's strings and comments, from its lines, which the reader has
  // checked.
  static GettextMessage DecodeMessage(absl::string_view text, const GettextEntry& entry) {
    GettextMessage message;
    message.obsolete = entry.obsolete;
    std::string* open = nullptr;
    int line = entry.line;
    for (size_t begin = entry.begin; begin < entry.end;) {
      const LineSpan span = LineAt(text, begin);
      begin = span.end;
      const absl::string_view stripped = StripLeadingBlanks(Content(text, span));
      absl::string_view keywords;
      switch (KindOf(stripped, &keywords)) {
        case LineKind::kBlank:
          continue;
        case LineKind::kComment:
          message.comments.push_back(stripped);
          continue;
        case LineKind::kKeywords:
        case LineKind::kObsoleteKeywords:
          break;
      }
      if (keywords.front() != '"') {
        absl::string_view keyword, rest;
        SplitKeyword(keywords, &keyword, &rest);
        if (keyword == "msgctxt") {
          open = &message.context.emplace();
        } else if (keyword == "msgid") {
          open = &message.id;
        } else if (keyword == "msgid_plural") {
          open = &message.pluralId.emplace();
        } else {
          open = &message.translations.emplace_back();
        }
        keywords = rest;
      }
      if (open != nullptr) AppendQuoted(keywords, line, open).IgnoreError();
    }
    return message;
  }

 private:
  absl::string_view text_;
  std::vector<GettextEntry>* entries_ = nullptr;
  PendingEntry pending_;
  // The strings no entry keeps (msgid_plural, msgstr), decoded to be
  // checked.
  std::string scratch_;
  // Per entry key's hash, the first live entry of the key.
  absl::flat_hash_map<size_t, uint32_t> firstOfKey_;
};

// `text` as a C string in quotes, the form AppendQuoted reads.
void AppendQuotedC(absl::string_view text, std::string* out) {
  out->push_back('"');
  for (const char c : text) {
    if (const size_t escaped = kEscapedBytes.find(c); escaped != absl::string_view::npos) {
      out->push_back('\\');
      out->push_back(kNamedEscapes[escaped]);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {  // other controls in octal
      out->push_back('\\');
      out->push_back(static_cast<char>('0' + (byte >> 6)));
      out->push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
      out->push_back(static_cast<char>('0' + (byte & 7)));
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

// The first of the endings that is not empty, else "\n".
absl::string_view EndingOr(absl::string_view ending, absl::string_view other) {
  if (!ending.empty()) return ending;
  return other.empty() ? absl::string_view("\n") : other;
}

}  // namespace gettext_catalog_internal

using namespace gettext_catalog_internal;  // NOLINT: this file's own helpers

bool GettextMessage::IsUntranslated() const {
  return std::all_of(translations.begin(), translations.end(),
                     [](const std::string& translation) { return translation.empty(); });
}

std::vector<std::string> GettextMessage::Flags() const {
  std::vector<std::string> flags;
  for (const absl::string_view comment : comments) AppendFlagsOfLine(comment, &flags);
  return flags;
}

std::vector<std::string> GettextMessage::FlagsGettextReads() const {
  std::vector<std::string> flags;
  for (auto it = comments.rbegin(); it != comments.rend(); ++it) {
    if (!IsFlagLine(*it)) continue;
    AppendFlagsOfLine(*it, &flags);
    break;
  }
  return flags;
}

bool GettextMessage::operator==(const GettextMessage& other) const {
  return comments == other.comments && context == other.context && id == other.id &&
         pluralId == other.pluralId && translations == other.translations &&
         obsolete == other.obsolete;
}

GettextMessage GettextCatalog::Message(const GettextEntry& entry) const {
  return Reader::DecodeMessage(*text_, entry);
}

const GettextEntry* GettextCatalog::Header() const {
  for (const GettextEntry& entry : entries_) {
    if (entry.obsolete) continue;
    // The header's msgid is the empty string on its first line.
    absl::string_view keywords, keyword, rest;
    const LineSpan span = LineAt(*text_, entry.keywordsBegin);
    KindOf(StripLeadingBlanks(Content(*text_, span)), &keywords);
    SplitKeyword(keywords, &keyword, &rest);
    if (keyword != "msgid" || rest != "\"\"") continue;
    if (Message(entry).IsHeader()) return &entry;
  }
  return nullptr;
}

absl::StatusOr<GettextCatalog> ReadGettextCatalog(std::string bytes) {
  if (bytes.size() >= UINT32_MAX) {
    return absl::InvalidArgumentError("a catalogue of 4 GiB or more, larger than is read");
  }
  if (absl::Status text = CheckTextBytes(bytes); !text.ok()) return text;
  GettextCatalog catalog;
  auto text = std::make_shared<const std::string>(std::move(bytes));
  if (absl::Status read = Reader(*text).Read(&catalog.entries_); !read.ok()) return read;
  catalog.entries_.shrink_to_fit();
  catalog.text_ = std::move(text);
  return catalog;
}

absl::optional<std::string> DeclaredCharset(absl::string_view bytes) {
  // The header opens the catalogue: its msgid "" and its msgstr, read as
  // bytes, whatever they are.
  std::string id, header;
  std::string* open = nullptr;
  bool hasId = false;
  for (size_t begin = 0; begin < bytes.size();) {
    const LineSpan span = LineAt(bytes, begin);
    begin = span.end;
    absl::string_view keywords;
    const LineKind kind = KindOf(StripLeadingBlanks(Content(bytes, span)), &keywords);
    if (kind == LineKind::kBlank || kind == LineKind::kComment) {
      if (open == &header) break;
      continue;
    }
    if (kind == LineKind::kObsoleteKeywords) break;
    if (keywords.front() != '"') {
      absl::string_view keyword, rest;
      SplitKeyword(keywords, &keyword, &rest);
      if (keyword == "msgid" && !hasId) {
        hasId = true;
        open = &id;
      } else if (keyword == "msgstr" && hasId && id.empty() && open == &id) {
        open = &header;
      } else {
        break;
      }
      keywords = rest;
    }
    if (open == nullptr || !AppendQuoted(keywords, 0, open).ok()) break;
  }
  const absl::optional<absl::string_view> type = HeaderField(header, "Content-Type");
  if (!type.has_value()) return absl::nullopt;
  const absl::string_view charset = CharsetOfContentType(*type);
  if (charset.empty() || charset == "CHARSET") return absl::nullopt;
  return std::string(charset);
}

absl::string_view CharsetOfContentType(absl::string_view contentType) {
  const std::string lower = absl::AsciiStrToLower(contentType);
  const size_t at = lower.find("charset=");
  if (at == std::string::npos) return absl::string_view();
  absl::string_view charset = contentType.substr(at + 8);
  return charset.substr(0, std::min(charset.find(';'), charset.find_first_of(" \t")));
}

absl::StatusOr<std::string> ConvertToUtf8(absl::string_view bytes, absl::string_view charset) {
  const std::string name(charset);
  UErrorCode status = U_ZERO_ERROR;
  // ICU opens its default converter for an empty name.
  UConverter* source = name.empty() ? nullptr : ucnv_open(name.c_str(), &status);
  if (source == nullptr || U_FAILURE(status)) {
    if (source != nullptr) ucnv_close(source);
    return absl::InvalidArgumentError(
        absl::StrCat("the header's charset ", Quoted(name), " is not one that can be read"));
  }
  std::unique_ptr<UConverter, void (*)(UConverter*)> sourceOwner(source, ucnv_close);
  UConverter* utf8 = ucnv_open("UTF-8", &status);
  std::unique_ptr<UConverter, void (*)(UConverter*)> utf8Owner(utf8, ucnv_close);
  if (U_FAILURE(status)) return absl::InternalError("ICU has no UTF-8 converter");
  ucnv_setToUCallBack(source, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);

  // The catalogue's keywords, quotes and line breaks must read as ASCII.
  static constexpr char kAscii[] = "msgid \"\\n\"\t\r\n#,:.|~[]0123456789_";
  std::string ascii(sizeof(kAscii) - 1, '\0');
  const int32_t asciiLength = ucnv_convert("UTF-8", name.c_str(), ascii.data(),
                                           static_cast<int32_t>(ascii.size()), kAscii,
                                           static_cast<int32_t>(ascii.size()), &status);
  if (U_FAILURE(status) || ucnv_getMinCharSize(source) != 1 ||
      absl::string_view(ascii.data(), asciiLength) != absl::string_view(kAscii)) {
    return absl::InvalidArgumentError(absl::StrCat(
        "the header's charset ", Quoted(name), " does not write ASCII as ASCII, as gettext needs"));
  }
  ucnv_resetToUnicode(source);

  std::string out(bytes.size() + bytes.size() / 4 + 16, '\0');
  const char* in = bytes.data();
  char* target = out.data();
  UChar pivot[1024];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  bool reset = true;
  while (true) {
    status = U_ZERO_ERROR;
    ucnv_convertEx(utf8, source, &target, out.data() + out.size(), &in,
                   bytes.data() + bytes.size(), pivot, &pivotSource, &pivotTarget,
                   pivot + sizeof(pivot) / sizeof(pivot[0]), reset, /*flush=*/true, &status);
    reset = false;
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    const size_t written = static_cast<size_t>(target - out.data());
    out.resize(out.size() * 2);
    target = out.data() + written;
  }
  if (U_FAILURE(status)) {
    char invalid[32];
    int8_t invalidLength = sizeof(invalid);
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(source, invalid, &invalidLength, &ignored);
    if (U_FAILURE(ignored)) invalidLength = 0;
    const size_t at = std::max<ptrdiff_t>(0, (in - bytes.data()) - invalidLength);
    const absl::string_view before = bytes.substr(0, at);
    const size_t lineStart = before.rfind('\n') == absl::string_view::npos ? 0 : before.rfind('\n') + 1;
    const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    return absl::InvalidArgumentError(absl::StrCat("line ", line, ", byte ", at - lineStart + 1,
                                                   ": bytes that are not ", name));
  }
  out.resize(static_cast<size_t>(target - out.data()));
  out.shrink_to_fit();
  return out;
}

bool IsEditNote(absl::string_view comment) {
  return absl::StartsWith(comment, "# left untranslated:") ||
         absl::StartsWith(comment, "# marked fuzzy:") ||
         absl::StartsWith(comment, "# not all kept:") ||
         absl::StartsWith(comment, "# kept as written, as names:");
}

void AppendField(absl::string_view keyword, absl::string_view text, absl::string_view ending,
                 absl::string_view lastEnding, std::string* out) {
  out->append(keyword.data(), keyword.size());
  out->push_back(' ');
  const size_t innerBreak = text.find('\n');
  if (innerBreak == absl::string_view::npos || innerBreak + 1 == text.size()) {
    AppendQuotedC(text, out);
    out->append(lastEnding.data(), lastEnding.size());
    return;
  }
  out->append("\"\"");
  while (!text.empty()) {
    out->append(ending.data(), ending.size());
    const size_t end = text.find('\n');
    const size_t length = end == absl::string_view::npos ? text.size() : end + 1;
    AppendQuotedC(text.substr(0, length), out);
    text.remove_prefix(length);
  }
  out->append(lastEnding.data(), lastEnding.size());
}

void AppendEditedEntry(const GettextCatalog& catalog, const GettextEntry& entry,
                       const GettextEdit& edit, std::string* out) {
  const absl::string_view text = catalog.text();
  const LineSpan keywordLine = LineAt(text, entry.keywordsBegin);
  const absl::string_view keywordEnding = EndingOr(Ending(text, keywordLine), "\n");
  const auto appendFlags = [&](absl::string_view ending) {
    absl::StrAppend(out, "#, ", absl::StrJoin(edit.flags, ", "), ending);
  };
  // Translators' comments open an entry, as gettext writes them.
  for (std::string note : edit.notes) {
    std::replace(note.begin(), note.end(), '\n', ' ');
    std::replace(note.begin(), note.end(), '\r', ' ');
    absl::StrAppend(out, "# ", absl::StripTrailingAsciiWhitespace(note), keywordEnding);
  }
  bool flagsWritten = edit.flags.empty();
  for (size_t begin = entry.begin; begin < entry.keywordsBegin;) {
    const LineSpan span = LineAt(text, begin);
    begin = span.end;
    const absl::string_view comment = StripLeadingBlanks(Content(text, span));
    if (IsFlagLine(comment)) {
      // All flags on the first flag line: gettext reads only the last.
      if (!flagsWritten) appendFlags(EndingOr(Ending(text, span), keywordEnding));
      flagsWritten = true;
      continue;
    }
    if (IsEditNote(comment)) continue;
    // Flags stand before the previous strings ("#|").
    if (!flagsWritten && absl::StartsWith(comment, "#|")) {
      appendFlags(EndingOr(Ending(text, span), keywordEnding));
      flagsWritten = true;
    }
    out->append(text.data() + span.begin, span.end - span.begin);
  }
  if (!flagsWritten) appendFlags(keywordEnding);
  if (!edit.translations.has_value()) {
    out->append(text.data() + entry.keywordsBegin, entry.end - entry.keywordsBegin);
    return;
  }
  out->append(text.data() + entry.keywordsBegin, entry.translationsBegin - entry.keywordsBegin);
  // The msgstr lines end as the first did, the last as the entry's last.
  const absl::string_view ending =
      EndingOr(Ending(text, LineAt(text, entry.translationsBegin)), keywordEnding);
  const absl::string_view lastEnding =
      Ending(text, LineAt(text, text.substr(0, entry.end - 1).rfind('\n') + 1));
  const std::vector<std::string>& translations = *edit.translations;
  const bool plural = catalog.Message(entry).pluralId.has_value();
  for (size_t i = 0; i < translations.size(); ++i) {
    const std::string keyword = plural ? absl::StrCat("msgstr[", i, "]") : "msgstr";
    AppendField(keyword, translations[i], ending,
                i + 1 == translations.size() ? lastEnding : ending, out);
  }
}

absl::optional<absl::string_view> HeaderField(absl::string_view header, absl::string_view name) {
  for (absl::string_view line : absl::StrSplit(header, '\n')) {
    const size_t colon = line.find(':');
    if (colon != absl::string_view::npos &&
        absl::EqualsIgnoreCase(StripBlanks(line.substr(0, colon)), name)) {
      return StripBlanks(line.substr(colon + 1));
    }
  }
  return absl::nullopt;
}

absl::optional<std::string> ProjectName(absl::string_view header) {
  const absl::optional<absl::string_view> version = HeaderField(header, "Project-Id-Version");
  if (!version.has_value()) return absl::nullopt;
  const absl::string_view name = version->substr(0, version->find_first_of(" \t"));
  if (name.empty() || name == "PACKAGE" ||
      std::none_of(name.begin(), name.end(), absl::ascii_isalpha)) {
    return absl::nullopt;
  }
  return std::string(name);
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
