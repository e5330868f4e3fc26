// Gettext catalogues as translators exchange them: a template (.pot) or
// catalogue (.po) read as gettext reads it, and written back as it was,
// byte for byte, but for the entries a caller edits. The reader takes
// outside bytes: every line, keyword, string and escape is checked, and a
// fault is an error that names its line.
//
// The catalogue keeps its text and, per entry, only where the entry's lines
// stand in it; an entry's strings are decoded when asked for, so that a
// large catalogue costs little more than its text.
#ifndef EXAMPLES_LOCALIZE_GETTEXT_CATALOG_H_
#define EXAMPLES_LOCALIZE_GETTEXT_CATALOG_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace lingoweave::localize {

// Where an entry's lines stand in its catalogue's text, as byte offsets: its
// comment lines (and the blank lines among them) from `begin`, its msgctxt,
// msgid and msgid_plural lines from `keywordsBegin`, its msgstr lines from
// `translationsBegin`, up to `end`, just past its last line's ending. Blank
// lines after an entry are not part of it.
struct GettextEntry {
  uint32_t begin = 0;
  uint32_t keywordsBegin = 0;
  uint32_t translationsBegin = 0;
  uint32_t end = 0;
  // The line of its first keyword, from 1.
  int line = 0;
  // An obsolete entry ("#~ msgid ..."), which gettext keeps but does not
  // compile.
  bool obsolete = false;
};

// An entry's strings and comments, decoded.
struct GettextMessage {
  // Its comment lines as written (views into the catalogue's text, without
  // line endings and leading blanks): "# ...", "#. ...", "#: ...", "#, ...",
  // "#| ...", and in an obsolete entry "#~| ..." and "#~ # ...".
  std::vector<absl::string_view> comments;
  absl::optional<std::string> context;   // msgctxt
  std::string id;                        // msgid
  absl::optional<std::string> pluralId;  // msgid_plural
  // msgstr, or msgstr[0], msgstr[1], ... for a plural entry.
  std::vector<std::string> translations;
  bool obsolete = false;

  // The header is the live entry of the empty msgid without a context.
  bool IsHeader() const { return !obsolete && id.empty() && !context.has_value(); }
  // Whether a translator filled it in: gettext compiles an entry whose
  // msgstr (or msgstr[0]) is not empty.
  bool IsTranslated() const { return !translations.empty() && !translations.front().empty(); }
  // Whether it has no translation at all.
  bool IsUntranslated() const;
  // Its flags ("c-format", "fuzzy") from every "#," line, in order, each
  // once: what the entry's author gave it.
  std::vector<std::string> Flags() const;
  // Its flags as gettext reads them: those of its last "#," line only.
  std::vector<std::string> FlagsGettextReads() const;

  // Equal in everything but where the comments stand.
  bool operator==(const GettextMessage& other) const;
  bool operator!=(const GettextMessage& other) const { return !(*this == other); }
};

class GettextCatalog {
 public:
  // The catalogue's text (UTF-8).
  absl::string_view text() const { return *text_; }
  const std::vector<GettextEntry>& entries() const { return entries_; }
  GettextMessage Message(const GettextEntry& entry) const;
  // The header entry, or null.
  const GettextEntry* Header() const;

 private:
  friend absl::StatusOr<GettextCatalog> ReadGettextCatalog(std::string bytes);
  // Shared, so that copies are cheap and views into it stay valid.
  std::shared_ptr<const std::string> text_;
  std::vector<GettextEntry> entries_;
};

// Reads a template or catalogue. Bytes in another charset than UTF-8 must be
// converted first (ConvertToUtf8). The bytes must be UTF-8 (where they are
// not is named), every string quoted and terminated on its line, every
// escape one of C's, every entry a msgid with its msgstr (or, after a
// msgid_plural, msgstr[0], msgstr[1], ... in order), an obsolete entry
// obsolete in every line, and no msgctxt and msgid twice among the live
// entries.
absl::StatusOr<GettextCatalog> ReadGettextCatalog(std::string bytes);

// The charset the header of `bytes` declares in its Content-Type
// ("ISO-8859-1"), or none where there is no header or it declares none; the
// template's placeholder "CHARSET" is none. Bytes of any ASCII-based charset
// are read.
absl::optional<std::string> DeclaredCharset(absl::string_view bytes);

// The charset a Content-Type header field's value names ("UTF-8" of
// "text/plain; charset=UTF-8"), empty where it names none.
absl::string_view CharsetOfContentType(absl::string_view contentType);

// `bytes` in `charset` converted to UTF-8 with ICU's converters. Errors name
// an unknown charset, or the line and byte of bytes invalid in it.
absl::StatusOr<std::string> ConvertToUtf8(absl::string_view bytes, absl::string_view charset);

// A change to an entry, written by AppendEditedEntry.
struct GettextEdit {
  // The entry's flags, all on one "#," line in place of every flag line it
  // had (none: no flag line).
  std::vector<std::string> flags;
  // Its new msgstr strings; none keeps its msgstr lines as written.
  absl::optional<std::vector<std::string>> translations;
  // Lines of text to say as translator's comments ("# <note>"), in order,
  // above its other comments; none for none. Notes an earlier edit left
  // (see IsEditNote) go in any case.
  std::vector<std::string> notes;
};

// Whether a comment line is a note that an edit wrote: "# left untranslated:
// ...", "# marked fuzzy: ...", "# not all kept: ..." or "# kept as written,
// as names: ...".
bool IsEditNote(absl::string_view comment);

// Appends the entry with the edit to `out`: its comment lines, blank lines
// and keyword lines as written, with every line's own ending; lines it
// writes end as the lines they replace or stand before.
void AppendEditedEntry(const GettextCatalog& catalog, const GettextEntry& entry,
                       const GettextEdit& edit, std::string* out);

// `keyword` and its string ("msgstr \"...\""), each line ending in `ending`
// but the last, which ends in `lastEnding`; a string with inner line breaks
// as gettext writes it, one line of the text per line of the file.
void AppendField(absl::string_view keyword, absl::string_view text, absl::string_view ending,
                 absl::string_view lastEnding, std::string* out);

// The value of the header field `name` ("Language"), blanks stripped; none
// where the header lacks the field. `header` is the header's msgstr.
absl::optional<absl::string_view> HeaderField(absl::string_view header, absl::string_view name);
// The project a catalogue's strings are of: the first word of the header's
// Project-Id-Version ("gnome-weather" of "gnome-weather 44"), a name its
// strings keep as written; none where the header lacks the field or holds
// the template's placeholder ("PACKAGE VERSION") or no letter there.
absl::optional<std::string> ProjectName(absl::string_view header);

// Sets the header field `name` to `value`, replacing its line or adding one
// at the end.
void SetHeaderField(std::string* header, absl::string_view name, absl::string_view value);

// Where `bytes` stop being UTF-8, or hold a NUL byte: an error naming the
// line and byte ("line 3, byte 7: ..."); OK for text.
absl::Status CheckTextBytes(absl::string_view bytes);

}  // namespace lingoweave::localize

#endif  // EXAMPLES_LOCALIZE_GETTEXT_CATALOG_H_
