#include "examples/localize/string_file.h"

#include <utility>

#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"

namespace lingoweave::localize {
namespace {

// Whether the bytes open, after blank and comment lines, with a template's
// header.
bool OpensWithHeader(absl::string_view bytes) {
  for (absl::string_view line : absl::StrSplit(bytes, '\n')) {
    line = absl::StripAsciiWhitespace(line);
    if (line.empty() || absl::StartsWith(line, "#")) continue;
    return absl::StartsWith(line, "msgid \"\"");
  }
  return false;
}

absl::Status CheckLength(absl::string_view text, int line, absl::string_view what) {
  if (text.size() <= kMaxStringBytes) return absl::OkStatus();
  return absl::InvalidArgumentError(absl::StrCat("line ", line, ": ", what, " of ", text.size(),
                                                 " bytes, longer than the ", kMaxStringBytes,
                                                 " bytes a string may have"));
}

// A catalogue's entry that a translator has filled in keeps its translation.
bool HasTranslation(const GettextEntry& entry) {
  for (const std::string& translation : entry.translations) {
    if (!translation.empty()) return true;
  }
  return false;
}

// msgfmt reads German and English plurals by this rule, and so does the
// template's reader.
constexpr char kTwoPluralForms[] = "nplurals=2; plural=(n != 1);";

}  // namespace

absl::StatusOr<StringFile> StringFile::Read(absl::string_view path, absl::string_view bytes) {
  StringFile file;
  if (absl::EndsWith(path, ".pot") || OpensWithHeader(bytes)) {
    absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(bytes);
    if (!catalog.ok()) return catalog.status();
    for (const GettextEntry& entry : catalog->entries) {
      if (entry.IsHeader() || HasTranslation(entry)) continue;
      if (absl::Status length = CheckLength(entry.id, entry.line, "a msgid"); !length.ok()) {
        return length;
      }
      if (!entry.id.empty()) file.strings_.emplace(entry.id, entry.line);
      if (entry.pluralId.has_value()) {
        if (absl::Status length = CheckLength(*entry.pluralId, entry.line, "a msgid_plural");
            !length.ok()) {
          return length;
        }
        if (!entry.pluralId->empty()) file.strings_.emplace(*entry.pluralId, entry.line);
      }
    }
    file.catalog_ = *std::move(catalog);
    return file;
  }

  if (absl::Status text = CheckTextBytes(bytes); !text.ok()) return text;
  file.endsWithNewline_ = absl::EndsWith(bytes, "\n");
  if (file.endsWithNewline_) bytes.remove_suffix(1);
  if (bytes.empty() && !file.endsWithNewline_) return file;
  int number = 0;
  for (absl::string_view text : absl::StrSplit(bytes, '\n')) {
    ++number;
    Line line;
    line.crlf = absl::ConsumeSuffix(&text, "\r");
    if (absl::Status length = CheckLength(text, number, "a string"); !length.ok()) return length;
    line.text = std::string(text);
    if (!line.text.empty()) file.strings_.emplace(line.text, number);
    file.lines_.push_back(std::move(line));
  }
  return file;
}

std::string StringFile::Write(const Localizations& localizations,
                              absl::string_view language) const {
  const auto localized = [&](const std::string& text) -> const Localization* {
    auto it = localizations.find(text);
    return it == localizations.end() ? nullptr : &it->second;
  };
  if (!catalog_.has_value()) {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Localization* localization = localized(lines_[i].text);
      out += localization != nullptr ? localization->text : lines_[i].text;
      if (lines_[i].crlf) out += '\r';
      if (i + 1 < lines_.size() || endsWithNewline_) out += '\n';
    }
    return out;
  }

  GettextCatalog catalog = *catalog_;
  GettextEntry* header = catalog.Header();
  if (header == nullptr) {
    GettextEntry made;
    made.translations.emplace_back();
    catalog.entries.insert(catalog.entries.begin(), std::move(made));
    header = &catalog.entries.front();
  }
  if (header->translations.empty()) header->translations.emplace_back();
  std::string& fields = header->translations.front();
  SetHeaderField(&fields, "Language", language);
  SetHeaderField(&fields, "MIME-Version", "1.0");
  SetHeaderField(&fields, "Content-Type", "text/plain; charset=UTF-8");
  SetHeaderField(&fields, "Content-Transfer-Encoding", "8bit");
  SetHeaderField(&fields, "Plural-Forms", kTwoPluralForms);
  // A template's header is fuzzy until someone fills it in.
  header->RemoveFlag("fuzzy");

  for (GettextEntry& entry : catalog.entries) {
    if (entry.IsHeader() || entry.id.empty() || HasTranslation(entry)) continue;
    std::vector<const std::string*> sources = {&entry.id};
    if (entry.pluralId.has_value()) sources.push_back(&*entry.pluralId);
    std::vector<std::string> translations;
    std::vector<std::string> reasons;
    for (size_t i = 0; i < sources.size(); ++i) {
      const Localization* localization = localized(*sources[i]);
      if (localization == nullptr) {
        reasons.push_back("it was not localised");
      } else if (localization->reasonKept.has_value()) {
        reasons.push_back(*localization->reasonKept);
      } else {
        translations.push_back(localization->text);
        continue;
      }
      if (sources.size() > 1) reasons.back().insert(0, i == 0 ? "singular: " : "plural: ");
    }
    if (reasons.empty()) {
      entry.translations = std::move(translations);
      entry.AddFlag("fuzzy");
    } else {
      // An empty msgstr is what translators and msgfmt take as untranslated.
      entry.translations.assign(sources.size(), "");
      entry.AddTranslatorComment(absl::StrCat("left untranslated: ", absl::StrJoin(reasons, "; ")));
    }
  }
  return WriteGettextCatalog(catalog);
}

}  // namespace lingoweave::localize
