#include "translating/native_app/dictionary/interfacetext.h"

#include <cstddef>

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(CountStandInsTest, PlaceholdersThatCountReadAsNumbers) {
  // The nouns and their number, as the package would give them.
  const auto nouns = [](absl::string_view word, size_t) {
    if (word == "Zeichen" || word == "messages" || word == "MESSAGES") return Count::kMany;
    if (word == "Datei" || word == "file") return Count::kOne;
    return Count::kNone;
  };
  const struct {
    const char* language;
    const char* text;
    const char* numbered;
  } kCases[] = {
      {"en", "%d minutes ago", "2 minutes ago"},
      {"en", "Updated %'d hours ago", "Updated 2 hours ago"},
      {"en", "%d day ago", "1 day ago"},
      {"en", "in %1 hours", "in 2 hours"},
      {"en", "{count} seconds left", "2 seconds left"},
      {"en", "%.1f more hours", "2 more hours"},
      {"en", "%(n)d years ago", "2 years ago"},
      {"en", "%d min", "2 min"},
      // The text's own numbers are no stand-ins.
      {"en", "%d days and %d hours, 2 left", "3 days and 4 hours, 2 left"},
      {"en", "%1 day, 1 left", "%1 day, 1 left"},
      {"de", "Noch {n} Sekunden", "Noch 2 Sekunden"},
      {"de", "Mindestens %d Zeichen.", "Mindestens 2 Zeichen."},
      {"de", "Verbindung in %d Sekunden\u2026", "Verbindung in 2 Sekunden\u2026"},
      {"de", "vor %d Tag", "vor 1 Tag"},
      // A noun counts as a unit does: one before the singular.
      {"en", "%d messages were archived.", "2 messages were archived."},
      {"en", "ARCHIVED {n} MESSAGES", "ARCHIVED 2 MESSAGES"},
      {"en", "%1 file selected", "1 file selected"},
      {"de", "Datei: %d Datei ausgew\u00e4hlt", "Datei: 1 Datei ausgew\u00e4hlt"},
      {"de", "%d Datei, %d Zeichen", "1 Datei, 2 Zeichen"},
      // Over an adjective; a singular noun before a plural one counts as it.
      {"en", "%d new messages", "2 new messages"},
      {"en", "%d file messages", "2 file messages"},
      {"de", "Noch %d neue Zeichen", "Noch 2 neue Zeichen"},
      {"de", "%d neue", "%d neue"},
      // An article is no adjective: the placeholder counts no noun after it.
      {"de", "Gib %d der Datei", "Gib %d der Datei"},
      {"en", "Give %d the messages", "Give %d the messages"},
      // Strings, dates and counts of no unit or noun stay placeholders.
      {"en", "%s minutes ago", "%s minutes ago"},
      {"en", "{0,date} days", "{0,date} days"},
      {"en", "%d files", "%d files"},
      {"de", "%d neue", "%d neue"},
      // An article is no adjective: the placeholder counts no noun after it.
      {"de", "Gib %d der Datei", "Gib %d der Datei"},
      {"en", "Give %d the messages", "Give %d the messages"},
      {"de", "%d datei", "%d datei"},
      {"en", "%d selected", "%d selected"},
      {"de", "%dTage", "%dTage"},
      {"fr", "%d minutes", "%d minutes"},
  };
  for (const auto& c : kCases) {
    const CountStandIns counts = CountStandIns::Of(c.text, c.language, {}, nouns);
    EXPECT_EQ(counts.text(), c.numbered) << c.text;
    EXPECT_EQ(counts.empty(), std::string(c.text) == c.numbered) << c.text;
    EXPECT_EQ(counts.Restore(counts.text()), std::string(c.text)) << c.text;
  }

  const CountStandIns counts = CountStandIns::Of("%d minutes ago", "en", {}, nouns);
  EXPECT_EQ(counts.Restore("vor 2 Minuten"), "vor %d Minuten");
  // A number lost, doubled or read as part of another is no stand-in.
  for (const char* lost :
       {"vor Minuten", "vor 2 Minuten, 2 Stunden", "vor 2,5 Minuten", "vor 12 Minuten"}) {
    EXPECT_EQ(counts.Restore(lost), absl::nullopt) << lost;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
