// Gettext catalogues as translators exchange them: a template (.pot) or
// catalogue (.po) read into entries, and a catalogue written from entries
// in the form msgfmt reads. The reader takes outside bytes: every line,
// keyword, string and escape is checked, and a fault is an error that names
// its line.
#ifndef EXAMPLES_LOCALIZE_GETTEXT_CATALOG_H_
#define EXAMPLES_LOCALIZE_GETTEXT_CATALOG_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace lingoweave::localize {

struct GettextEntry {
  // The line of its first keyword (from 1); 0 for an entry not read.
  int line = 0;
  // Its comment lines as written ("#. ...", "#: ...", "#, ..."), in order.
  std::vector<std::string> comments;
  absl::optional<std::string> context;   // msgctxt
  std::string id;                        // msgid
  absl::optional<std::string> pluralId;  // msgid_plural
  // msgstr, or msgstr[0], msgstr[1], ... for a plural entry.
  std::vector<std::string> translations;

  // The header is the entry of the empty msgid without a context.
  bool IsHeader() const { return id.empty() && !context.has_value(); }
  // Its flags ("c-format", "fuzzy"), from every "#," line.
  std::vector<std::string> Flags() const;
  // Adds the flag first among the flags, unless it is there.
  void AddFlag(absl::string_view flag);
  void RemoveFlag(absl::string_view flag);
  // Adds "# <text>" before the other comments, as translators' comments
  // stand.
  void AddTranslatorComment(absl::string_view text);

  // Equal in everything but the line.
  bool operator==(const GettextEntry& other) const;
  bool operator!=(const GettextEntry& other) const { return !(*this == other); }
};

struct GettextCatalog {
  std::vector<GettextEntry> entries;
  // Comment lines after the last entry (obsolete "#~" entries among them).
  std::vector<std::string> trailingComments;

  // The header entry, or null.
  GettextEntry* Header();
};

// Reads a template or catalogue. The bytes must be UTF-8 (where they are
// not is named), every string quoted and terminated on its line, every
// escape one of C's, every entry a msgid with its msgstr (or, after a
// msgid_plural, msgstr[0], msgstr[1], ... in order), and no msgctxt and
// msgid twice.
absl::StatusOr<GettextCatalog> ReadGettextCatalog(absl::string_view bytes);

// The catalogue in the form msgfmt reads; reading it gives the same entries.
std::string WriteGettextCatalog(const GettextCatalog& catalog);

// Sets the header field `name` ("Language") to `value`, replacing its line
// or adding one at the end. `header` is the header's msgstr.
void SetHeaderField(std::string* header, absl::string_view name, absl::string_view value);

// Where `bytes` stop being UTF-8, or hold a NUL byte: an error naming the
// line and byte ("line 3, byte 7: ..."); OK for text.
absl::Status CheckTextBytes(absl::string_view bytes);

}  // namespace lingoweave::localize

#endif  // EXAMPLES_LOCALIZE_GETTEXT_CATALOG_H_
