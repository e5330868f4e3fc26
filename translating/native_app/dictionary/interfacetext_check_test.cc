#include "translating/native_app/dictionary/interfacetext.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings_testing.h"
#include "translating/native_app/dictionary/interfacetext_testing.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(FormatPlaceholderMismatchTest, ComparesAsMsgfmtByArgumentFieldAndTag) {
  const struct {
    const char* source;
    const char* translation;
    const char* why;  // "" when they agree
  } kCases[] = {
      {"Copied %1$s to %2$s", "%2$s: %1$s kopiert", ""},
      {"%s of %s", "%2$s: %1$s", ""},
      {"%x", "%X", ""},
      {"%5.1f%% done", "%.1f %% fertig", ""},
      {"%i files", "%d Dateien", ""},
      {"Error: %m", "Fehler: %m", ""},
      {"n %<PRIu64>", "%<PRIu64> n", ""},
      // With a conversion in the source, "% s" is one too.
      {"100%% sure", "100 % sicher", "the translation adds the placeholder % s"},
      {"Delete %s", "L\u00F6schen", "the translation lost the placeholder %s"},
      {"Delete", "L\u00F6schen %s", "the translation adds the placeholder %s"},
      {"%d files", "%s Dateien", "the translation changes the placeholder %d to %s"},
      {"%d files", "%ld Dateien", "the translation changes the placeholder %d to %ld"},
      {"%s of %d", "%d von %s", "the translation changes the placeholder %s to %d"},
      {"%1$s of %2$d", "%2$s von %1$s", "the translation changes the placeholder %2$d to %2$s"},
      {"%1$s and %2$s", "%1$s und %1$s", "the translation lost the placeholder %2$s"},
      {"%s and %s", "%s und %1$s",
       "the translation mixes numbered and unnumbered placeholders"},
      {"%*d items", "%d Elemente", "the translation lost the placeholder %*d"},
      // Arguments swapped across a tag's attribute.
      {"Click <a href=\"%s\">here</a> to see %d items", "%d Elemente: <a href=\"%s\">hier</a>",
       "the translation changes the placeholder %s to %d"},
      {"Hello %(name)s", "Hallo %(Name)s", "the translation lost the placeholder %(name)s"},
      {"%(a)s and %(b)d", "%(b)d und %(a)s", ""},
      {"%(n)d", "%(n)s", "the translation changes the placeholder %(n)d to %(n)s"},
      // A printf source's translation gets msgfmt's verdict on the whole
      // string: a "%" that opens no conversion is refused.
      {"Free: %s (%d%%)", "Frei: %s (%d %)",
       "the translation is no valid printf format string: in the directive number 3, the "
       "character ')' is not a valid conversion specifier"},
      {"Progress: %d%%", "Fortschritt: %d%",
       "the translation is no valid printf format string: the string ends in the middle of a "
       "directive"},
      {"Done: %d\n", "Fertig: %d", ""},  // line breaks are msgfmt's check of every entry
      // Without a conversion or "%%" in the source no space flag is read.
      {"50 % off", "Rabatt: 50 %", ""},
      {"50 % off", "%d % Rabatt", "the translation adds the placeholder %d"},
      // msgfmt checks nothing of a source that is no C format string as a
      // whole ("%1 "): its conversions are compared alone.
      {"%1 of %d", "%d von %1 (50 %)", ""},
      {"%1 of %d", "%1 von %s", "the translation changes the placeholder %d to %s"},
      {"Address: %p", "Adresse", "the translation lost the placeholder %p"},
      {"Hello %@", "%@, hallo", ""},
      {"Hello %@", "Hallo", "the translation lost the placeholder %@"},
      // strftime: conversions are no arguments; each part of the date or
      // time the source shows is shown.
      {"%H:%M", "%H.%M Uhr", ""},
      {"%I:%M %p", "%H:%M", ""},
      {"Last modified: %l:%M %P", "Zuletzt ge\u00E4ndert: %k.%M", ""},
      {"%B %d, %Y", "%d. %B %Y", ""},
      {"%d.%m.%Y", "%x", ""},
      {"%a, %b %e", "%a, %e. %m.", ""},
      {"%Y-%m-%d %X", "%c", ""},
      {"%I:%M %p", "%I:%M", "the translation lost the placeholder %p"},
      {"%d.%m.%Y", "%d.%m.", "the translation lost the placeholder %Y"},
      {"%a, %b %e", "%e. %b", "the translation lost the placeholder %a"},
      {"%H:%M", "%H Uhr", "the translation lost the placeholder %M"},
      {"%H:%M", "%H:%M (%5d)", "the translation adds the placeholder %5d"},
      {"%H:%M {0}", "{0} %R", ""},
      {"%H:%M {0}", "%R", "the translation lost the placeholder {0}"},
      {"%1 of %2", "%2 von %1", ""},
      {"%1 of %2", "%1 von", "the translation lost the placeholder %2"},
      {"Welcome, {name}!", "Willkommen, {Name}!", "the translation lost the placeholder {name}"},
      {"${a} and ${b}", "${b} und ${a}", ""},
      {"Open $HOME", "$HOME \u00F6ffnen", ""},
      {"{0} of {1}", "{0} von {1} {1}", "the translation adds the placeholder {1}"},
      // Tags: the source's, in its order; its own are no fault.
      {"Press <b>Enter</b>", "<b>Eingabe</b> dr\u00FCcken", ""},
      {"Line<br>break", "Zeilen<br>umbruch", ""},
      {"Press <b>Enter", "<b>Eingabe</b> dr\u00FCcken", "the translation adds the tag </b>"},
      {"Press <b>Enter", "Dr\u00FCcken Sie <b>Eingabe", ""},
      {"Press <b>Enter</b>", "Presse <B>Enter</B>", "the translation lost the tag <b>"},
      {"<b>a</b> <i>b</i>", "<i>b</i> <b>a</b>",
       "the translation moves the tag <i> out of the source's order"},
      {"Tom &amp; Jerry", "Tom & Jerry", ""},
      {"See https://x.org", "Siehe https://y.org", ""},
  };
  for (const auto& c : kCases) {
    const absl::optional<std::string> why = FormatPlaceholderMismatch(c.source, c.translation);
    EXPECT_EQ(why.value_or(""), c.why) << c.source << " -> " << c.translation;
  }
}

// Where no flag decides, a source holding printf conversions is checked as
// msgfmt checks a c-format entry.
TEST(FormatPlaceholderMismatchTest, AgreesWithMsgfmtOnPrintf) {
  const std::vector<std::pair<std::string, std::string>> kPairs = {
      {"%s of %s", "%2$s: %1$s"}, {"%x", "%X"},           {"%u", "%o"},
      {"%d", "%u"},               {"%d", "%ld"},          {"%hd", "%d"},
      {"%qd", "%lld"},            {"%zu", "%lu"},         {"%Lf", "%f"},
      {"%C", "%lc"},              {"%S", "%ls"},          {"%c", "%lc"},
      {"%p", "%s"},               {"%n", "%d"},           {"%*d", "%d %d"},
      {"%1$*2$d", "%*d"},         {"%s %d", "%d %s"},     {"%s %m", "%m %s"},
      {"%m", "%s"},               {"%s", "%1$s %1$s"},    {"%s %s", "%2$s"},
      {"%<PRIu64>", "%llu"},      {"%<PRIdMAX>", "%jd"},  {"100%% sure", "100 % sicher"},
      {"%d%%", "%d %%"},          {"%e", "%a"},           {"%'d", "%d"},
      {"Click <a href=\"%s\">here</a>, %d", "%d: <a href=\"%s\">hier</a>"},
      // A "%" of the translation that opens no conversion, the space flag.
      {"Free: %s (%d%%)", "Frei: %s (%d %)"}, {"Free: %s (%d%%)", "Frei: %s (%d %%)"},
      {"%d%%", "%d%"},            {"%d%%", "%d %"},        {"%s", "%s 100%"},
      {"%s: 50%% off", "%s: 50 % Rabatt"},                {"%s: 50%% off", "%s: 50 % aus"},
      {"%s: 50% off", "%s: 50 % aus"},                    {"%d of %d", "%d von %d (%)"},
      {"%d files", "%d Dateien %%"},                      {"%s", "%s %y"},
      {"%s", "% s"},              {"%d%%", "%d%% %"},     {"%.1f%%", "%.1f %%"},
      {"%d%%", "%d% %"},          {"%d%%", "%d%%%"},      {"%d of 5%", "%d von 5%"},
      {"%s (%d%%)", "%s (%d %i)"}, {"%s: 50%ige", "%s: 50%"}, {"%s: 50%ige", "%s: 50%ige"},
  };
  std::vector<testing::FormatPair> pairs;
  for (const auto& [source, translation] : kPairs) {
    pairs.push_back({source, translation, absl::nullopt, ""});
  }
  // Generated pairs: valid C format strings of conversions, "%%" and text
  // beside them, and translations that reorder, drop, change or add
  // pieces, among them a "%" that opens no conversion. Each source opens
  // with a conversion without the space flag, or "%%": only where it holds
  // one is "% d" read as msgfmt reads it, and "5%dige" a conversion. No
  // translation is empty (msgfmt takes that for none).
  // Other grammars' "%" forms are no C conversions to msgfmt.
  const std::vector<std::string> kConversions = {"%d",  "%s", "%i", "%5d",  "%-3s", "%'d", "%ld",
                                                 "%%",  "%u", "%m", "%hhd", "%.2f", "% d"};
  const std::vector<std::string> kText = {"x", " ", "5", "(", ")", "ige", ": "};
  const std::vector<std::string> kAdded = {
      "%",  " %", "%)",    "% )",   "%i", "%%", "% x",  "5%",  "%d", "% s", "%q",
      "%lf", "%1", "%L1",  "%5",    "%H", "%@", "%(n)s", "%hhhd", "%m", "%1$s"};
  std::mt19937 random(2026);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  for (int k = 0; k < 300; ++k) {
    std::vector<std::string> pieces = {kConversions[random() % (kConversions.size() - 1)]};
    for (int more = static_cast<int>(random() % 4); more > 0; --more) {
      pieces.push_back(random() % 2 == 0 ? pick(kConversions) : pick(kText));
    }
    std::shuffle(pieces.begin() + 1, pieces.end(), random);
    std::vector<std::string> translated = pieces;
    switch (random() % 4) {
      case 0: std::shuffle(translated.begin(), translated.end(), random); break;
      case 1:
        if (translated.size() > 1) {
          translated.erase(translated.begin() + random() % translated.size());
        }
        break;
      case 2: translated[random() % translated.size()] = pick(kConversions); break;
      default: break;
    }
    if (random() % 2 == 0) {
      translated.insert(translated.begin() + random() % (translated.size() + 1), pick(kAdded));
    }
    pairs.push_back({absl::StrJoin(pieces, ""), absl::StrJoin(translated, ""), absl::nullopt, ""});
  }
  ASSERT_TRUE(testing::MsgfmtInstalled());
  const std::vector<bool> msgfmt = testing::MsgfmtRejects(pairs, FormatLanguage::kC);
  ASSERT_EQ(msgfmt.size(), pairs.size());
  for (size_t k = 0; k < pairs.size(); ++k) {
    EXPECT_EQ(FormatPlaceholderMismatch(pairs[k].source, pairs[k].translation).has_value(),
              msgfmt[k])
        << pairs[k].source << " -> " << pairs[k].translation;
  }
}

TEST(FormatPlaceholderMismatchTest, FlagsGiveMsgfmtsVerdictThenTags) {
  // msgfmt's own reason for the flagged language.
  EXPECT_THAT(FormatPlaceholderMismatch("%d files", "%s Dateien", Flagged({"c-format"})),
              ::testing::Optional(::testing::HasSubstr("argument 1")));
  EXPECT_THAT(FormatPlaceholderMismatch("{0} of {1}", "{0} von", Flagged({"python-brace-format"})),
              ::testing::Optional(::testing::HasSubstr("msgstr")));
  // Other languages' forms are text there: "{0}" may go, "%d" may change.
  EXPECT_EQ(FormatPlaceholderMismatch("%d of {0}", "%d von", Flagged({"c-format"})),
            absl::nullopt);
  EXPECT_EQ(FormatPlaceholderMismatch("%d files", "%s Dateien", Flagged({"no-c-format"})),
            absl::nullopt);
  EXPECT_EQ(FormatPlaceholderMismatch("<b>%d</b> files", "%d Dateien", Flagged({"c-format"})),
            "the translation lost the tag <b>");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
