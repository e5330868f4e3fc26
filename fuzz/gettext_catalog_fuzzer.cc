// Gettext templates, catalogues and string files from untrusted bytes:
// reading either succeeds or is refused with INVALID_ARGUMENT naming a line
// (or the header's charset); a catalogue read keeps its text. Localised and
// written, a catalogue reads back with the same entries, and written again
// with the same localisations gives the same bytes; where there was nothing
// to translate, only the header changes (or one is added), every other
// byte as it was.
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
using lingoweave::localize::GettextEntry;
using lingoweave::localize::GettextMessage;
using lingoweave::localize::Localization;
using lingoweave::localize::Localizations;
using lingoweave::localize::NoteKind;
using lingoweave::localize::ReadGettextCatalog;
using lingoweave::localize::StringFile;

void CheckRefusal(const absl::Status& status) {
  CHECK(status.code() == absl::StatusCode::kInvalidArgument) << status;
  CHECK(absl::StartsWith(status.message(), "line ") ||
        absl::StartsWith(status.message(), "the header's charset"))
      << status;
}

uint32_t Fnv(absl::string_view text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

// By the string alone, so that a second localisation of the written file
// decides as the first: kept with a reason of two lines, translated as it
// is (reported, with notes of two lines), or wrapped in marks that break
// line breaks at its ends.
Localizations Localize(const StringFile& file) {
  Localizations localizations;
  for (const auto& group : file.Groups()) {
    auto& localized = localizations.emplace_back();
    for (const auto& string : group.strings) {
      switch (Fnv(string.text) % 3) {
        case 0:
          localized.push_back({"", "a reason\nof two lines"});
          break;
        case 1:
          localized.push_back({std::string(string.text), absl::nullopt, "not\nkept",
                               {std::string(string.text), "a\nname"}});
          break;
        default:
          localized.push_back({"«" + std::string(string.text) + "»", absl::nullopt});
      }
    }
  }
  return localizations;
}

// What tells the entries apart and what they are made of, not what a
// localisation fills in.
void CheckSameEntries(const GettextCatalog& before, const GettextCatalog& after,
                      bool headerAdded) {
  const size_t added = headerAdded ? 1 : 0;
  CHECK(after.entries().size() == before.entries().size() + added);
  for (size_t i = 0; i < before.entries().size(); ++i) {
    const GettextMessage was = before.Message(before.entries()[i]);
    const GettextMessage is = after.Message(after.entries()[i + added]);
    CHECK(was.obsolete == is.obsolete && was.context == is.context && was.id == is.id &&
          was.pluralId == is.pluralId)
        << i;
    if (was.obsolete) CHECK(was == is);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(bytes);
  if (!catalog.ok()) {
    CheckRefusal(catalog.status());
  } else {
    CHECK(catalog->text() == bytes);
    for (const GettextEntry& entry : catalog->entries()) {
      CHECK(entry.begin <= entry.keywordsBegin && entry.keywordsBegin < entry.translationsBegin &&
            entry.translationsBegin < entry.end && entry.end <= bytes.size());
    }
  }

  for (const char* path : {"strings.pot", "strings.txt"}) {
    const absl::StatusOr<StringFile> file = StringFile::Read(path, bytes);
    if (!file.ok()) {
      CheckRefusal(file.status());
      continue;
    }
    const Localizations localizations = Localize(*file);
    int notes = 0;
    const std::string written =
        file->Write(localizations, "de", [&notes](int, NoteKind, absl::string_view) { ++notes; });
    if (!file->IsTemplate()) {
      // Line for line.
      CHECK(std::count(written.begin(), written.end(), '\n') ==
            std::count(bytes.begin(), bytes.end(), '\n'));
      continue;
    }
    const GettextCatalog& read = *file->Catalog();
    const absl::StatusOr<StringFile> again = StringFile::Read("strings.po", written);
    CHECK(again.ok()) << again.status() << "\n" << written;
    const bool headerAdded = read.Header() == nullptr;
    CheckSameEntries(read, *again->Catalog(), headerAdded);
    CHECK(again->Write(Localize(*again), "de") == written) << written;

    // Nothing to translate: the header alone changes.
    if (!file->Groups().empty() || notes > 0) continue;
    const absl::string_view text = read.text();
    if (headerAdded) {
      CHECK(absl::EndsWith(written, text)) << written;
      continue;
    }
    const GettextEntry& header = *read.Header();
    CHECK(absl::StartsWith(written, text.substr(0, header.begin))) << written;
    CHECK(absl::EndsWith(written, text.substr(header.end))) << written;
  }
  return 0;
}
