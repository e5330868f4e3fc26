#include "examples/localize/string_file.h"

#include <algorithm>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/reportwords.h"

namespace lingoweave::localize {
namespace string_file_internal {

namespace mergeddict = ::translating::native_app::mergeddict;

// Whether the bytes open, after blank and comment lines, with a catalogue's
// header.
bool OpensWithHeader(absl::string_view bytes) {
  while (!bytes.empty()) {
    const size_t newline = bytes.find('\n');
    const absl::string_view line =
        absl::StripAsciiWhitespace(bytes.substr(0, std::min(newline, bytes.size())));
    if (!line.empty() && !absl::StartsWith(line, "#")) return absl::StartsWith(line, "msgid \"\"");
    if (newline == absl::string_view::npos) break;
    bytes.remove_prefix(newline + 1);
  }
  return false;
}

absl::Status CheckLength(absl::string_view text, int line, absl::string_view what) {
  if (text.size() <= kMaxStringBytes) return absl::OkStatus();
  return absl::InvalidArgumentError(absl::StrCat("line ", line, ": ", what, " of ", text.size(),
                                                 " bytes, longer than the ", kMaxStringBytes,
                                                 " bytes a string may have"));
}

bool IsUtf8Name(absl::string_view charset) {
  return absl::EqualsIgnoreCase(charset, "UTF-8") || absl::EqualsIgnoreCase(charset, "UTF8");
}

// The flags among `flags` that decide an entry's format, sorted: entries
// with the same are localised together.
std::vector<std::string> FormatFlagsOf(const std::vector<std::string>& flags) {
  std::vector<std::string> deciding;
  for (const std::string& flag : flags) {
    if (mergeddict::FlagsDecideFormat({flag})) deciding.push_back(flag);
  }
  std::sort(deciding.begin(), deciding.end());
  deciding.erase(std::unique(deciding.begin(), deciding.end()), deciding.end());
  return deciding;
}

bool HasFlag(const std::vector<std::string>& flags, absl::string_view flag) {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// "fuzzy" first among the flags, as gettext writes it.
std::vector<std::string> WithFuzzy(std::vector<std::string> flags) {
  if (!HasFlag(flags, "fuzzy")) flags.insert(flags.begin(), "fuzzy");
  return flags;
}

// msgfmt reads German and English plurals by this rule, and so do the
// checks of the suggestions.
constexpr char kTwoPluralForms[] = "nplurals=2; plural=(n != 1);";

// The number of plural forms a Plural-Forms value declares; none where it
// declares none that is read.
absl::optional<int> PluralCount(absl::string_view value) {
  const size_t at = value.find("nplurals");
  if (at == absl::string_view::npos) return absl::nullopt;
  absl::string_view rest = absl::StripLeadingAsciiWhitespace(value.substr(at + 8));
  if (!absl::ConsumePrefix(&rest, "=")) return absl::nullopt;
  rest = absl::StripLeadingAsciiWhitespace(rest);
  size_t digits = 0;
  while (digits < rest.size() && absl::ascii_isdigit(rest[digits])) ++digits;
  int count = 0;
  if (!absl::SimpleAtoi(rest.substr(0, digits), &count)) return absl::nullopt;
  return count;
}

// The header's fields with what a catalogue for `language` needs: the
// language, UTF-8 text and two plural forms. The same string where nothing
// is missing.
std::string CompletedHeader(std::string header, absl::string_view language) {
  const absl::optional<absl::string_view> named = HeaderField(header, "Language");
  // "de_AT" is German.
  if (!named.has_value() ||
      !absl::EqualsIgnoreCase(named->substr(0, named->find_first_of("_-.@")), language)) {
    SetHeaderField(&header, "Language", language);
  }
  if (HeaderField(header, "MIME-Version").value_or("").empty()) {
    SetHeaderField(&header, "MIME-Version", "1.0");
  }
  const absl::optional<absl::string_view> type = HeaderField(header, "Content-Type");
  if (!type.has_value() || !IsUtf8Name(CharsetOfContentType(*type))) {
    SetHeaderField(&header, "Content-Type", "text/plain; charset=UTF-8");
  }
  if (!absl::EqualsIgnoreCase(HeaderField(header, "Content-Transfer-Encoding").value_or(""),
                              "8bit")) {
    SetHeaderField(&header, "Content-Transfer-Encoding", "8bit");
  }
  const absl::optional<absl::string_view> plurals = HeaderField(header, "Plural-Forms");
  if (!plurals.has_value() || PluralCount(*plurals) != 2) {
    SetHeaderField(&header, "Plural-Forms", kTwoPluralForms);
  }
  return header;
}

// The first line's ending, as lines written before it end.
absl::string_view FirstEnding(absl::string_view text) {
  const size_t newline = text.find('\n');
  if (newline != absl::string_view::npos && newline > 0 && text[newline - 1] == '\r') {
    return "\r\n";
  }
  return "\n";
}

// Collects the written file and hands it on in pieces of some size; bytes
// copied as they were go on at once.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(const StringFile::Append& append) : append_(append) {}
  ~ChunkedOutput() { Flush(); }

  std::string* buffer() { return &buffer_; }
  void Copy(absl::string_view bytes) {
    if (bytes.size() < kChunk) {
      buffer_.append(bytes.data(), bytes.size());
      FlushIfFull();
      return;
    }
    Flush();
    append_(bytes);
  }
  void FlushIfFull() {
    if (buffer_.size() >= kChunk) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) append_(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr size_t kChunk = 1 << 16;
  const StringFile::Append& append_;
  std::string buffer_;
};

// A note on one line, as a comment line and a line of --verbose hold it.
std::string OneLine(std::string note) {
  std::replace(note.begin(), note.end(), '\n', ' ');
  std::replace(note.begin(), note.end(), '\r', ' ');
  return note;
}

// The notes of a translation that was reported, one line each: what it
// did not keep ("not all kept: ..."), then the words it kept as names
// undecided ("kept as written, as names: ..."); none where it was not.
std::vector<std::string> ReportedNotes(const std::vector<std::string>& notKept,
                                       const std::vector<std::string>& keptAsNames) {
  std::vector<std::string> notes;
  if (!notKept.empty()) {
    notes.push_back(OneLine(absl::StrCat("not all kept: ", absl::StrJoin(notKept, "; "))));
  }
  if (!keptAsNames.empty()) notes.push_back(OneLine(mergeddict::KeptAsNamesNote(keptAsNames)));
  return notes;
}

std::string LineBreakRefusal(absl::string_view first, absl::string_view second,
                             absl::string_view where) {
  return absl::StrCat("'", first, "' and '", second, "' entries do not both ", where,
                      " with '\\n'");
}

// Why a suggestion may not stand for its source: it does not hold the
// source's placeholders (the directives of the entry's format languages,
// or those the common grammars read, and tags) as written, in their order.
// The translator passes them through, so any change is its own fault, and
// msgfmt checks nothing of a source it cannot read as a format string
// ("{item[the file]}" of python-brace-format): none when they agree.
absl::optional<std::string> PlaceholdersChanged(absl::string_view source,
                                                absl::string_view suggestion,
                                                const mergeddict::InterfaceTextOptions& options) {
  const std::vector<std::string> kept = mergeddict::FormatPlaceholders(source, options);
  const std::vector<std::string> written = mergeddict::FormatPlaceholders(suggestion, options);
  if (kept == written) return absl::nullopt;
  return absl::StrCat("the suggestion does not keep the placeholders as written, in their order (",
                      absl::StrJoin(kept, " "), " -> ", absl::StrJoin(written, " "), ")");
}

}  // namespace string_file_internal

namespace sfi = string_file_internal;

absl::optional<std::string> MsgfmtRefusal(const GettextMessage& message,
                                          const std::vector<std::string>& translations,
                                          const std::vector<std::string>& flags) {
  const bool plural = message.pluralId.has_value();
  const auto startsWithBreak = [](absl::string_view text) {
    return !text.empty() && text.front() == '\n';
  };
  const auto endsWithBreak = [](absl::string_view text) {
    return !text.empty() && text.back() == '\n';
  };
  // msgfmt checks line breaks at either end even without -c.
  const auto lineBreaks = [&](absl::string_view other,
                              absl::string_view name) -> absl::optional<std::string> {
    if (startsWithBreak(message.id) != startsWithBreak(other)) {
      return sfi::LineBreakRefusal("msgid", name, "begin");
    }
    if (endsWithBreak(message.id) != endsWithBreak(other)) {
      return sfi::LineBreakRefusal("msgid", name, "end");
    }
    return absl::nullopt;
  };
  if (plural) {
    if (auto refusal = lineBreaks(*message.pluralId, "msgid_plural")) return refusal;
  }
  for (size_t i = 0; i < translations.size(); ++i) {
    const std::string name = plural ? absl::StrCat("msgstr[", i, "]") : "msgstr";
    if (auto refusal = lineBreaks(translations[i], name)) return refusal;
  }
  for (const sfi::mergeddict::FormatLanguage language :
       sfi::mergeddict::FormatLanguagesOfFlags(flags)) {
    for (size_t i = 0; i < translations.size(); ++i) {
      // The form of n == 1 alone may leave the number out.
      const absl::optional<std::string> refusal =
          plural ? sfi::mergeddict::FormatStringMismatch(
                       *message.pluralId, translations[i], language, /*strict=*/i != 0,
                       "msgid_plural", absl::StrCat("msgstr[", i, "]"))
                 : sfi::mergeddict::FormatStringMismatch(message.id, translations[i], language);
      if (refusal.has_value()) return refusal;
    }
  }
  return absl::nullopt;
}

absl::StatusOr<StringFile> StringFile::Read(absl::string_view path, std::string bytes) {
  StringFile file;
  if (!absl::EndsWith(path, ".pot") && !absl::EndsWith(path, ".po") &&
      !sfi::OpensWithHeader(bytes)) {
    if (absl::Status text = CheckTextBytes(bytes); !text.ok()) return text;
    file.lines_ = std::make_unique<std::string>(std::move(bytes));
    const absl::string_view text = *file.lines_;
    absl::flat_hash_map<absl::string_view, int> firstLines;
    int number = 0;
    for (size_t begin = 0; begin < text.size();) {
      const size_t newline = std::min(text.find('\n', begin), text.size());
      absl::string_view line = text.substr(begin, newline - begin);
      absl::ConsumeSuffix(&line, "\r");
      begin = newline + 1;
      ++number;
      if (absl::Status length = sfi::CheckLength(line, number, "a string"); !length.ok()) {
        return length;
      }
      if (!line.empty()) firstLines.emplace(line, number);
    }
    StringGroup& group = file.groups_.emplace_back();
    file.groupOfFlags_.emplace(std::vector<std::string>(), 0);
    for (const auto& [line, first] : firstLines) group.strings.push_back({line, first});
    std::sort(group.strings.begin(), group.strings.end(),
              [](const SourceString& a, const SourceString& b) { return a.text < b.text; });
    return file;
  }

  // A catalogue in another charset is read in it.
  if (const absl::optional<std::string> charset = DeclaredCharset(bytes);
      charset.has_value() && !sfi::IsUtf8Name(*charset)) {
    absl::StatusOr<std::string> converted = ConvertToUtf8(bytes, *charset);
    if (!converted.ok()) return converted.status();
    bytes = *std::move(converted);
  }
  absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(std::move(bytes));
  if (!catalog.ok()) return catalog.status();
  // Per group, each string once (kept in decoded_) with its first line.
  std::vector<absl::flat_hash_map<absl::string_view, int>> firstLines;
  const auto add = [&file, &firstLines](size_t group, const std::string& text, int line) {
    if (firstLines[group].contains(text)) return;
    file.decoded_.push_back(text);
    firstLines[group].emplace(file.decoded_.back(), line);
  };
  for (const GettextEntry& entry : catalog->entries()) {
    if (entry.obsolete) continue;
    const GettextMessage message = catalog->Message(entry);
    // A translator's translation stays; a string of no text has nothing to
    // translate.
    if (message.IsHeader() || !message.IsUntranslated() || message.id.empty()) continue;
    if (absl::Status length = sfi::CheckLength(message.id, entry.line, "a msgid");
        !length.ok()) {
      return length;
    }
    if (message.pluralId.has_value()) {
      if (absl::Status length = sfi::CheckLength(*message.pluralId, entry.line, "a msgid_plural");
          !length.ok()) {
        return length;
      }
    }
    const auto [group, added] = file.groupOfFlags_.emplace(
        sfi::FormatFlagsOf(message.Flags()), file.groupOfFlags_.size());
    if (added) firstLines.emplace_back();
    add(group->second, message.id, entry.line);
    if (message.pluralId.has_value() && !message.pluralId->empty()) {
      add(group->second, *message.pluralId, entry.line);
    }
  }
  file.groups_.resize(firstLines.size());
  for (const auto& [flags, index] : file.groupOfFlags_) {
    StringGroup& group = file.groups_[index];
    group.formatFlags = flags;
    group.strings.reserve(firstLines[index].size());
    for (const auto& [text, line] : firstLines[index]) group.strings.push_back({text, line});
    absl::flat_hash_map<absl::string_view, int>().swap(firstLines[index]);
    std::sort(group.strings.begin(), group.strings.end(),
              [](const SourceString& a, const SourceString& b) { return a.text < b.text; });
  }
  file.catalog_ = *std::move(catalog);
  return file;
}

const Localization* StringFile::Find(const Localizations& localizations,
                                     const std::vector<std::string>& formatFlags,
                                     absl::string_view text) const {
  const auto group = groupOfFlags_.find(formatFlags);
  if (group == groupOfFlags_.end() || group->second >= localizations.size()) return nullptr;
  const std::vector<SourceString>& strings = groups_[group->second].strings;
  const auto it = std::lower_bound(
      strings.begin(), strings.end(), text,
      [](const SourceString& string, absl::string_view text) { return string.text < text; });
  if (it == strings.end() || it->text != text) return nullptr;
  const size_t index = static_cast<size_t>(it - strings.begin());
  const std::vector<Localization>& localized = localizations[group->second];
  return index < localized.size() ? &localized[index] : nullptr;
}

WriteCounts StringFile::Write(const Localizations& localizations, absl::string_view language,
                              const Append& append, const Note& note) const {
  if (catalog_.has_value()) return WriteCatalog(localizations, language, append, note);
  return WriteLines(localizations, append, note);
}

std::string StringFile::Write(const Localizations& localizations, absl::string_view language,
                              const Note& note) const {
  std::string out;
  Write(
      localizations, language, [&out](absl::string_view bytes) { out.append(bytes.data(), bytes.size()); },
      note);
  return out;
}

WriteCounts StringFile::WriteLines(const Localizations& localizations, const Append& append,
                                   const Note& note) const {
  WriteCounts counts;
  sfi::ChunkedOutput out(append);
  const absl::string_view text = *lines_;
  int number = 0;
  for (size_t begin = 0; begin < text.size();) {
    const size_t newline = std::min(text.find('\n', begin), text.size());
    absl::string_view line = text.substr(begin, newline - begin);
    const bool crlf = absl::ConsumeSuffix(&line, "\r");
    const bool ended = newline < text.size();
    begin = newline + 1;
    ++number;
    const Localization* localization = line.empty() ? nullptr : Find(localizations, {}, line);
    if (!line.empty()) ++counts.strings;
    if (localization != nullptr && localization->reasonKept.has_value()) {
      if (note) {
        note(number, NoteKind::kUntranslated,
             sfi::OneLine(absl::StrCat("left untranslated: ", *localization->reasonKept)));
      }
    } else if (localization != nullptr) {
      const std::vector<std::string> notes = sfi::ReportedNotes(
          localization->notKept.has_value() ? std::vector<std::string>{*localization->notKept}
                                            : std::vector<std::string>(),
          localization->keptAsNames);
      if (!notes.empty()) ++counts.reported;
      for (const std::string& reported : notes) {
        if (note) note(number, NoteKind::kReported, reported);
      }
    }
    out.Copy(localization != nullptr && !localization->reasonKept.has_value() ? localization->text
                                                                               : line);
    out.Copy(crlf ? (ended ? "\r\n" : "\r") : (ended ? "\n" : ""));
  }
  return counts;
}

WriteCounts StringFile::WriteCatalog(const Localizations& localizations,
                                     absl::string_view language, const Append& append,
                                     const Note& note) const {
  WriteCounts counts;
  const GettextCatalog& catalog = *catalog_;
  const absl::string_view text = catalog.text();
  sfi::ChunkedOutput out(append);
  const GettextEntry* header = catalog.Header();
  if (header == nullptr) {
    const absl::string_view ending = sfi::FirstEnding(text);
    absl::StrAppend(out.buffer(), "msgid \"\"", ending);
    AppendField("msgstr", sfi::CompletedHeader("", language), ending, ending, out.buffer());
    if (!text.empty()) out.buffer()->append(ending.data(), ending.size());
  }
  size_t copied = 0;
  for (const GettextEntry& entry : catalog.entries()) {
    out.Copy(text.substr(copied, entry.begin - copied));
    copied = entry.end;
    const absl::string_view asWritten = text.substr(entry.begin, entry.end - entry.begin);
    if (entry.obsolete) {
      out.Copy(asWritten);
      continue;
    }
    const GettextMessage message = catalog.Message(entry);
    GettextEdit edit;
    NoteKind kind = NoteKind::kUntranslated;
    if (&entry == header) {
      const std::string completed = sfi::CompletedHeader(message.translations.front(), language);
      if (completed == message.translations.front()) {
        out.Copy(asWritten);
        continue;
      }
      // Filled in for the language, the header is no longer a template's.
      edit.flags = message.Flags();
      edit.flags.erase(std::remove(edit.flags.begin(), edit.flags.end(), "fuzzy"),
                       edit.flags.end());
      edit.translations = std::vector<std::string>{completed};
    } else if (message.IsTranslated()) {
      // A translator's translation stays as written; one that msgfmt would
      // refuse is kept out of the compiled catalogue.
      const std::vector<std::string> read = message.FlagsGettextReads();
      const absl::optional<std::string> refusal =
          sfi::HasFlag(read, "fuzzy") ? absl::nullopt
                                      : MsgfmtRefusal(message, message.translations, read);
      if (!refusal.has_value()) {
        out.Copy(asWritten);
        continue;
      }
      edit.flags = sfi::WithFuzzy(message.Flags());
      edit.notes = {sfi::OneLine(absl::StrCat("marked fuzzy: ", *refusal))};
    } else if (!message.IsUntranslated() || message.id.empty()) {
      out.Copy(asWritten);
      continue;
    } else {
      ++counts.strings;
      edit.flags = message.Flags();
      const std::vector<std::string> formatFlags = sfi::FormatFlagsOf(edit.flags);
      std::vector<absl::string_view> sources = {message.id};
      if (message.pluralId.has_value()) sources.push_back(*message.pluralId);
      std::vector<std::string> translations;
      std::vector<std::string> reasons;
      std::vector<std::string> notKept;
      std::vector<std::string> keptAsNames;
      for (size_t i = 0; i < sources.size(); ++i) {
        const absl::string_view form =
            sources.size() == 1 ? "" : (i == 0 ? "singular: " : "plural: ");
        const Localization* localization = Find(localizations, formatFlags, sources[i]);
        if (localization == nullptr) {
          reasons.push_back("it was not localised");
        } else if (localization->reasonKept.has_value()) {
          reasons.push_back(*localization->reasonKept);
        } else if (localization->text.empty()) {
          reasons.push_back("its translation is empty");
        } else {
          translations.push_back(localization->text);
          if (localization->notKept.has_value()) {
            notKept.push_back(absl::StrCat(form, *localization->notKept));
          }
          for (const std::string& name : localization->keptAsNames) {
            if (std::find(keptAsNames.begin(), keptAsNames.end(), name) == keptAsNames.end()) {
              keptAsNames.push_back(name);
            }
          }
          continue;
        }
        reasons.back().insert(0, std::string(form));
      }
      if (reasons.empty()) {
        // msgfmt's checks, and the tags the entry's strings hold.
        absl::optional<std::string> refusal = MsgfmtRefusal(message, translations, edit.flags);
        const sfi::mergeddict::InterfaceTextOptions options{/*interface_string=*/true, edit.flags};
        for (size_t i = 0; i < sources.size() && !refusal.has_value(); ++i) {
          refusal = sfi::mergeddict::FormatPlaceholderMismatch(sources[i], translations[i], options);
          if (!refusal.has_value()) {
            refusal = sfi::PlaceholdersChanged(sources[i], translations[i], options);
          }
        }
        if (refusal.has_value()) reasons.push_back(*std::move(refusal));
      }
      if (reasons.empty()) {
        edit.flags = sfi::WithFuzzy(std::move(edit.flags));
        edit.translations = std::move(translations);
        // The reviewer is told what the suggestion did not keep, and what
        // it kept as names undecided.
        edit.notes = sfi::ReportedNotes(notKept, keptAsNames);
        if (!edit.notes.empty()) {
          kind = NoteKind::kReported;
          ++counts.reported;
        }
      } else {
        edit.notes = {
            sfi::OneLine(absl::StrCat("left untranslated: ", absl::StrJoin(reasons, "; ")))};
      }
    }
    if (note) {
      for (const std::string& said : edit.notes) note(entry.line, kind, said);
    }
    AppendEditedEntry(catalog, entry, edit, out.buffer());
    out.FlushIfFull();
  }
  out.Copy(text.substr(copied));
  return counts;
}

}  // namespace lingoweave::localize
