// A file of an application's own strings for lingoweave-localize: a text
// file of one string per line, or a gettext template or partly translated
// catalogue. Reading it lists the strings to localise, grouped by the
// format their entries declare; writing puts their localisations back in
// the file's form: the lines in order, or the catalogue for the target
// language, every entry it does not change byte for byte as it was, each
// machine translation a fuzzy suggestion that passes msgfmt's checks.
#ifndef EXAMPLES_LOCALIZE_STRING_FILE_H_
#define EXAMPLES_LOCALIZE_STRING_FILE_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "examples/localize/gettext_catalog.h"

namespace lingoweave::localize {

// The longest string, in bytes, that is localised.
inline constexpr size_t kMaxStringBytes = 4096;

// A string's localisation: its translation, or its source with the reason
// it stays so. A translation may come with what it did not keep of its
// source ("no translation for \"flurbish\"; the statement came out as a
// command") and the words it kept as written only because nothing showed
// whether they are names ("Paper Moon"): notes for the translator who
// reviews it.
struct Localization {
  std::string text;
  absl::optional<std::string> reasonKept;
  absl::optional<std::string> notKept;
  std::vector<std::string> keptAsNames;
};

// What a note of the writer is about.
enum class NoteKind {
  // A translation written that did not keep all of its source, or kept
  // words as names: "not all kept: ...", "kept as written, as names: ...".
  kReported,
  // A string left untranslated, or an entry's own translation marked
  // fuzzy: "left untranslated: ...", "marked fuzzy: ...".
  kUntranslated,
};

// What the writer localised: the strings (a text file's lines that hold
// text, a catalogue's untranslated entries) and those of them whose
// translation was reported.
struct WriteCounts {
  int strings = 0;
  int reported = 0;
};

// A string to localise (a view into its StringFile) and the line it is
// first on.
struct SourceString {
  absl::string_view text;
  int line = 0;
};

// The strings of the entries whose flags decide their format alike
// ("c-format"; none for a text file's lines and entries without such
// flags): localised in one walk, the engine told the flags, so that it
// keeps that language's directives.
struct StringGroup {
  std::vector<std::string> formatFlags;  // sorted
  std::vector<SourceString> strings;     // sorted by text, each once
};

// Per group, per string in the group's order, its localisation; a string
// without one (a shorter list) was not localised.
using Localizations = std::vector<std::vector<Localization>>;

class StringFile {
 public:
  // Where the written file goes, piece by piece.
  using Append = std::function<void(absl::string_view bytes)>;
  // What the writer says of an entry or line it leaves untranslated, marks
  // fuzzy or gives a translation that did not keep all or kept words as
  // names, one note each ("left untranslated: ...", "not all kept: ...",
  // "kept as written, as names: ...").
  using Note = std::function<void(int line, NoteKind kind, absl::string_view note)>;

  // Reads the file's bytes: a catalogue when `path` ends in ".pot" or ".po"
  // or the bytes open (after comments) with the header's `msgid ""`, else
  // lines ("\n" or "\r\n"). A catalogue whose header declares another
  // charset is read in it. Errors name the line: bytes that are not text
  // (in the charset), a broken catalogue, a string longer than
  // kMaxStringBytes; or an unknown charset.
  static absl::StatusOr<StringFile> Read(absl::string_view path, std::string bytes);

  StringFile(StringFile&&) = default;
  StringFile& operator=(StringFile&&) = default;

  bool IsTemplate() const { return catalog_.has_value(); }
  const GettextCatalog* Catalog() const { return catalog_ ? &*catalog_ : nullptr; }
  const std::vector<StringGroup>& Groups() const { return groups_; }

  // The localised file: each line replaced by its localisation (a string
  // without one stays); or the catalogue with its header completed for
  // `language`, each untranslated entry given its translation as a fuzzy
  // suggestion where the suggestion passes msgfmt's checks for the entry
  // and keeps its tags (with what it did not keep of its source as a
  // translator's comment, "# not all kept: ...", and the words it kept as
  // names undecided as another, "# kept as written, as names: ..."), else
  // left untranslated with the reason as a translator's comment; an entry
  // whose own translation fails msgfmt's check is marked fuzzy, saying
  // why. Written in pieces to `append`; `note`, if given, hears of each
  // entry or line left untranslated, marked fuzzy or given a translation
  // that was reported.
  WriteCounts Write(const Localizations& localizations, absl::string_view language,
                    const Append& append, const Note& note = nullptr) const;
  std::string Write(const Localizations& localizations, absl::string_view language,
                    const Note& note = nullptr) const;

 private:
  StringFile() = default;

  WriteCounts WriteLines(const Localizations& localizations, const Append& append,
                         const Note& note) const;
  WriteCounts WriteCatalog(const Localizations& localizations, absl::string_view language,
                           const Append& append, const Note& note) const;
  // The localisation of `text` in the group of entries with `formatFlags`;
  // null where there is none.
  const Localization* Find(const Localizations& localizations,
                           const std::vector<std::string>& formatFlags,
                           absl::string_view text) const;

  // A text file's bytes; on the heap so that views stay valid as the file
  // moves.
  std::unique_ptr<std::string> lines_;
  absl::optional<GettextCatalog> catalog_;
  // The catalogue's strings to localise, each once, which the groups view.
  std::deque<std::string> decoded_;
  std::vector<StringGroup> groups_;
  std::map<std::vector<std::string>, size_t> groupOfFlags_;
};

// Why msgfmt would refuse `translations` for the message under `flags`
// ("'msgid' and 'msgstr' entries do not both end with '\n'", "number of
// format specifications in 'msgid' and 'msgstr' does not match"): its
// checks of line breaks at either end, and of the format strings of every
// language the flags turn on (a plural entry's msgstr[0] loosely, the other
// forms strictly, against msgid_plural, as msgfmt -c checks them under
// "nplurals=2; plural=(n != 1);"); none where it accepts them.
absl::optional<std::string> MsgfmtRefusal(const GettextMessage& message,
                                          const std::vector<std::string>& translations,
                                          const std::vector<std::string>& flags);

}  // namespace lingoweave::localize

#endif  // EXAMPLES_LOCALIZE_STRING_FILE_H_
