// A file of an application's own strings for lingoweave-localize: a text
// file of one string per line, or a gettext template. Reading it lists the
// strings to localise; writing puts their localisations back in the file's
// form: the lines in order, or a catalogue for the target language whose
// entries carry the translations as fuzzy suggestions.
#ifndef EXAMPLES_LOCALIZE_STRING_FILE_H_
#define EXAMPLES_LOCALIZE_STRING_FILE_H_

#include <cstddef>
#include <map>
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
// it stays so.
struct Localization {
  std::string text;
  absl::optional<std::string> reasonKept;
};
using Localizations = std::map<std::string, Localization>;

class StringFile {
 public:
  // Reads the file's bytes: a template when `path` ends in ".pot" or the
  // bytes open (after comments) with the header's `msgid ""`, else lines
  // ("\n" or "\r\n"). Errors name the line: bytes that are not UTF-8, a
  // broken template, a string longer than kMaxStringBytes.
  static absl::StatusOr<StringFile> Read(absl::string_view path, absl::string_view bytes);

  bool IsTemplate() const { return catalog_.has_value(); }
  // The distinct non-empty strings to localise, each with the line it is
  // first on. Template entries that already carry a translation keep it.
  const std::map<std::string, int>& Strings() const { return strings_; }

  // The localised file: each line replaced by its localisation (a string
  // missing from `localizations` stays); or the catalogue with its header
  // completed for `language` and each entry's translation marked fuzzy, or,
  // where a string stays in the source, an empty msgstr and the reason as a
  // translator's comment.
  std::string Write(const Localizations& localizations, absl::string_view language) const;

 private:
  struct Line {
    std::string text;
    bool crlf = false;
  };
  std::vector<Line> lines_;
  bool endsWithNewline_ = false;
  absl::optional<GettextCatalog> catalog_;
  std::map<std::string, int> strings_;
};

}  // namespace lingoweave::localize

#endif  // EXAMPLES_LOCALIZE_STRING_FILE_H_
