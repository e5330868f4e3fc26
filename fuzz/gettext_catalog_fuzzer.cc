// Gettext templates and string files from untrusted bytes: reading either
// succeeds or is refused with INVALID_ARGUMENT naming a line; a catalogue
// read is written so that reading it again gives the same entries and
// writing that gives the same bytes; a template's localised catalogue reads
// back with every entry it had.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "absl/strings/match.h"
#include "examples/localize/gettext_catalog.h"
#include "examples/localize/string_file.h"

namespace {

using lingoweave::localize::GettextCatalog;
using lingoweave::localize::Localizations;
using lingoweave::localize::ReadGettextCatalog;
using lingoweave::localize::StringFile;
using lingoweave::localize::WriteGettextCatalog;

void CheckRefusal(const absl::Status& status) {
  CHECK(status.code() == absl::StatusCode::kInvalidArgument) << status;
  CHECK(absl::StartsWith(status.message(), "line ")) << status;
}

// Every other string translated, the rest kept with a reason of two
// lines.
Localizations Localize(const StringFile& file) {
  Localizations localizations;
  bool keep = false;
  for (const auto& [text, line] : file.Strings()) {
    keep = !keep;
    if (keep) {
      localizations[text] = {text, "a reason\nof two lines"};
    } else {
      localizations[text] = {"«" + text + "»", absl::nullopt};
    }
  }
  return localizations;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(bytes);
  if (!catalog.ok()) {
    CheckRefusal(catalog.status());
  } else {
    const std::string written = WriteGettextCatalog(*catalog);
    const absl::StatusOr<GettextCatalog> again = ReadGettextCatalog(written);
    CHECK(again.ok()) << again.status() << "\n" << written;
    CHECK(again->entries == catalog->entries) << written;
    CHECK(again->trailingComments == catalog->trailingComments) << written;
    CHECK(WriteGettextCatalog(*again) == written);
  }

  for (const char* path : {"strings.pot", "strings.txt"}) {
    const absl::StatusOr<StringFile> file = StringFile::Read(path, bytes);
    if (!file.ok()) {
      CheckRefusal(file.status());
      continue;
    }
    const std::string localized = file->Write(Localize(*file), "de");
    if (!file->IsTemplate()) {
      // Line for line.
      CHECK(std::count(localized.begin(), localized.end(), '\n') ==
            std::count(bytes.begin(), bytes.end(), '\n'));
      continue;
    }
    const absl::StatusOr<GettextCatalog> po = ReadGettextCatalog(localized);
    CHECK(po.ok()) << po.status() << "\n" << localized;
    CHECK(catalog.ok());
    size_t entries = catalog->entries.size();
    bool hasHeader = false;
    for (const auto& entry : catalog->entries) hasHeader = hasHeader || entry.IsHeader();
    CHECK(po->entries.size() == entries + (hasHeader ? 0 : 1)) << localized;
  }
  return 0;
}
