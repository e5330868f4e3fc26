#include "translating/native_app/dictionary/keptwords.h"

#include <ios>
#include <string>

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

// What of a word is kept, as written ("" for nothing).
std::string KeptOf(absl::string_view word) {
  const absl::optional<KeptWord> kept = KeptWordIn(word);
  if (!kept.has_value()) return "";
  return std::string(word.substr(kept->begin, kept->end - kept->begin));
}

TEST(KeptWordInTest, KeepsTokensThatAreNoWords) {
  const struct {
    const char* word;
    const char* kept;
    KeptWordKind kind;
  } kCases[] = {
      // Versions with a word part, numbers joined to a word.
      {"1.0.0-beta", "1.0.0-beta", KeptWordKind::kVersion},
      {"0.9-preview,", "0.9-preview", KeptWordKind::kVersion},
      {"2.1-rc1", "2.1-rc1", KeptWordKind::kVersion},
      {"v1.2-beta.2", "v1.2-beta.2", KeptWordKind::kVersion},
      {"64-bit", "64-bit", KeptWordKind::kNumberedWord},
      {"(5-star)", "5-star", KeptWordKind::kNumberedWord},
      {"32-Bit", "32-Bit", KeptWordKind::kNumberedWord},
      {"COVID-19.", "COVID-19", KeptWordKind::kNumberedWord},
      // Names of character sets, with and without digits.
      {"UTF-8", "UTF-8", KeptWordKind::kCharsetName},
      {"ISO-8859-1.", "ISO-8859-1", KeptWordKind::kCharsetName},
      {"Windows-1252", "Windows-1252", KeptWordKind::kCharsetName},
      {"\"US-ASCII\"", "US-ASCII", KeptWordKind::kCharsetName},
      {"EUC-JP", "EUC-JP", KeptWordKind::kCharsetName},
      // Keys joined by "-", and keys that are signs.
      {"Ctrl-S", "Ctrl-S", KeptWordKind::kKeyCombination},
      {"Shift-Y", "Shift-Y", KeptWordKind::kKeyCombination},
      {"Alt-F4.", "Alt-F4", KeptWordKind::kKeyCombination},
      {"Strg-Umschalt-T", "Strg-Umschalt-T", KeptWordKind::kKeyCombination},
      {"ctrl-alt-del", "ctrl-alt-del", KeptWordKind::kKeyCombination},
      {"Ctrl+.", "Ctrl+.", KeptWordKind::kKeyCombination},
      {"Ctrl+,", "Ctrl+,", KeptWordKind::kKeyCombination},
      {"(Ctrl+.)", "Ctrl+.", KeptWordKind::kKeyCombination},
      {"Ctrl++", "Ctrl++", KeptWordKind::kKeyCombination},
      {"Ctrl+-", "Ctrl+-", KeptWordKind::kKeyCombination},
      {"Ctrl+Shift+?", "Ctrl+Shift+?", KeptWordKind::kKeyCombination},
      // Code: scoped names, calls, camel case, dotted names.
      {"std::string", "std::string", KeptWordKind::kCodeName},
      {"a::b.", "a::b", KeptWordKind::kCodeName},
      {"main()", "main()", KeptWordKind::kCall},
      {"main().", "main()", KeptWordKind::kCall},
      {"(main())", "main()", KeptWordKind::kCall},
      {"obj.method()", "obj.method()", KeptWordKind::kCall},
      {"std::move()", "std::move()", KeptWordKind::kCall},
      {"f(1,2)", "f(1,2)", KeptWordKind::kCall},
      {"fontScaleFactor", "fontScaleFactor", KeptWordKind::kCamelCase},
      {"iPhone,", "iPhone", KeptWordKind::kCamelCase},
      {"eBook", "eBook", KeptWordKind::kCamelCase},
      {"macOS", "macOS", KeptWordKind::kCamelCase},
      {"kWh", "kWh", KeptWordKind::kCamelCase},
      {"org.gnome.Settings", "org.gnome.Settings", KeptWordKind::kCodeName},
      {"document.getElementById", "document.getElementById", KeptWordKind::kCodeName},
      {"os.path", "os.path", KeptWordKind::kFileName},
      // Handles and the package's marker words.
      {"@anna", "@anna", KeptWordKind::kHandle},
      {"@user_name:", "@user_name", KeptWordKind::kHandle},
      {"_adj_", "_adj_", KeptWordKind::kMarker},
      {"_noun_", "_noun_", KeptWordKind::kMarker},
      {"__noun_", "__noun_", KeptWordKind::kMarker},
      // Units per a unit.
      {"km/h", "km/h", KeptWordKind::kUnit},
      {"m/s.", "m/s", KeptWordKind::kUnit},
      {"miles/h", "miles/h", KeptWordKind::kUnit},
      {"kg/m\u00B3", "kg/m\u00B3", KeptWordKind::kUnit},
      // A URL keeps its escapes.
      {"example.org/?q=a%20b", "example.org/?q=a%20b", KeptWordKind::kWebAddress},
      // Every pair of quotes or brackets around a token, and sentence
      // marks after it.
      {"{/srv/data/photos}", "/srv/data/photos", KeptWordKind::kPath},
      {"{bob@example.org},", "bob@example.org", KeptWordKind::kEmailAddress},
      {"\u2039m/s\u203A", "m/s", KeptWordKind::kUnit},
      {"\u203AEUC-JP\u2039.", "EUC-JP", KeptWordKind::kCharsetName},
      {"\u201Aa::b\u2018", "a::b", KeptWordKind::kCodeName},
      {"\u201Aobj.run()\u2019.", "obj.run()", KeptWordKind::kCall},
      {"\u300Ctodo.txt\u300D", "todo.txt", KeptWordKind::kFileName},
      {"\u300Emax_size\u300F", "max_size", KeptWordKind::kIdentifier},
      {"\u00BB~/notes\u00AB", "~/notes", KeptWordKind::kPath},
      // A possessive after a token is no part of it.
      {"obj.method()'s", "obj.method()", KeptWordKind::kCall},
      {"macOS\u2019s", "macOS", KeptWordKind::kCamelCase},
      {"a_b's.", "a_b", KeptWordKind::kIdentifier},
      {"(todo.txt's)", "todo.txt", KeptWordKind::kFileName},
      // ... nor are the quotes that close the token before it.
      {"\u201Cnotes.txt\u201D's", "notes.txt", KeptWordKind::kFileName},
      {"\u2018@anna\u2019\u2019s.", "@anna", KeptWordKind::kHandle},
      {"'obj.run()''s", "obj.run()", KeptWordKind::kCall},
      {"MAX_SIZE'S", "MAX_SIZE", KeptWordKind::kIdentifier},
      // A name joined by a hyphen to words: the name alone; acronyms with
      // it are part of it.
      {"YouTube-Seite", "YouTube", KeptWordKind::kCamelCase},
      {"\u201EeBay-Konto-Daten\u201C", "eBay", KeptWordKind::kCamelCase},
      {"todo.txt-Datei", "todo.txt", KeptWordKind::kFileName},
      {"HP-DeskJet", "HP-DeskJet", KeptWordKind::kCamelCase},
      {"USB-iPod-Kabel", "USB-iPod", KeptWordKind::kCamelCase},
      {"macOS-", "macOS", KeptWordKind::kCamelCase},
      // Hidden files, wildcards and channels.
      {".profile", ".profile", KeptWordKind::kFileName},
      {"(.gitignore).", ".gitignore", KeptWordKind::kFileName},
      {".clang-format", ".clang-format", KeptWordKind::kFileName},
      {".desktop-Datei", ".desktop", KeptWordKind::kFileName},
      {".tar.gz", ".tar.gz", KeptWordKind::kFileName},
      {"*.tar.gz,", "*.tar.gz", KeptWordKind::kFileName},
      {"scan-?.PNG", "scan-?.PNG", KeptWordKind::kFileName},
      {"#dev-team:", "#dev-team", KeptWordKind::kHandle},
      {"#random", "#random", KeptWordKind::kHandle},
  };
  for (const auto& c : kCases) {
    const absl::optional<KeptWord> kept = KeptWordIn(c.word);
    ASSERT_TRUE(kept.has_value()) << c.word;
    EXPECT_EQ(KeptOf(c.word), c.kept) << c.word;
    EXPECT_EQ(kept->kind, c.kind) << c.word;
  }
}

// Any pair Unicode knows holds a token: the brackets its bidirectional
// data pairs, quotes either way round, and code's and emphasis' symmetric
// wrappers, which count only on both sides.
TEST(KeptWordInTest, AnyPairHoldsAToken) {
  const struct {
    const char* word;
    const char* kept;
  } kCases[] = {
      {"`main()`", "main()"},
      {"`a::b`,", "a::b"},
      {"(`notes.txt`).", "notes.txt"},
      {"*Report_final.pdf*", "Report_final.pdf"},
      {"**iPhone**", "iPhone"},
      {"`*.wav`", "*.wav"},
      {"*.wav", "*.wav"},
      {"\u201DHP-LaserJet\u201D", "HP-LaserJet"},
      {"\u201DReport_final.pdf\u201D.", "Report_final.pdf"},
      {"\u00BBnotes.txt\u00AB", "notes.txt"},
      {"\u00ABnotes.txt\u00BB", "notes.txt"},
      {"\u201Enotes.txt\u201D", "notes.txt"},
      {"\uFF08std::string\uFF09", "std::string"},
      {"\u300AiPhone\u300B", "iPhone"},
      {"\u3010~/notes\u3011", "~/notes"},
      {"\u27E8km/h\u27E9", "km/h"},
      {"\u2E02Ctrl+S\u2E03", "Ctrl+S"},
  };
  for (const auto& c : kCases) EXPECT_EQ(KeptOf(c.word), c.kept) << c.word;
}

TEST(EnclosingPairsTest, TheTableComesFromUnicode) {
  const struct {
    char32_t open;
    char32_t close;
    bool paired;
  } kCases[] = {
      {'(', ')', true},          {'`', '`', true},          {'*', '*', true},
      {0xFF08, 0xFF09, true},    // （ ）
      {0x300A, 0x300B, true},    // 《 》
      {0x300C, 0x300D, true},    // 「 」
      {0xFF62, 0xFF63, true},    // ｢ ｣
      {0x201C, 0x201D, true},    // “ ”
      {0x201D, 0x201D, true},    // ” ”
      {0x201E, 0x201C, true},    // „ “
      {0x201A, 0x2018, true},    // ‚ ‘
      {0x00BB, 0x00AB, true},    // » «
      {0x00AB, 0x00BB, true},    // « »
      {0x203A, 0x2039, true},    // › ‹
      {0x2329, 0x232A, true},    // 〈 〉
      // Presentation forms pair as the signs they decompose to; the
      // ornate parentheses either way round.
      {0xFE35, 0xFE36, true},    // ︵ ︶
      {0xFE47, 0xFE48, true},    // ﹇ ﹈
      {0xFE41, 0xFE42, true},    // ﹁ ﹂
      {0xFE59, 0xFE5A, true},    // ﹙ ﹚
      {0xFD3E, 0xFD3F, true},    // ﴾ ﴿
      {0xFD3F, 0xFD3E, true},    // ﴿ ﴾
      {0xFE35, 0xFE48, false},   // ︵ ﹈
      {'(', ']', false},         {0xFF08, ')', false},
      {0x201C, 0x2019, false},   // a double quote closed by a single one
      {0x00AB, 0x00AB, false},   // « «
      {0x201D, 0x201E, false},   // „ closes nothing
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ArePaired(c.open, c.close), c.paired) << std::hex << c.open << " " << c.close;
  }
  // One table serves every reader: each pair in it is paired, and its
  // signs open and close alone but the symmetric wrappers.
  const absl::Span<const EnclosingPair> pairs = EnclosingPairs();
  EXPECT_GT(pairs.size(), 100u);
  for (const EnclosingPair& pair : pairs) {
    EXPECT_TRUE(ArePaired(pair.open, pair.close));
  }
  EXPECT_EQ(PairOpenerAt("\uFF08x", 0), 3u);
  EXPECT_EQ(PairCloserAt("\u201D", 0), 3u);
  EXPECT_EQ(PairOpenerAt("\u201D", 0), 3u);
  EXPECT_EQ(PairOpenerAt("`x`", 0), 0u);
  EXPECT_EQ(PairOpenerAt("*.wav", 0), 0u);
}

TEST(KeptWordInTest, WordsStayWords) {
  for (const char* word : {
           // Hyphenated words, words with a number before a word's hyphen.
           "E-Mail", "e-mail", "Drag-and-Drop", "well-known", "Meta-Daten", "Shift-work",
           "Control-Panel", "MP3-Player", "x-ray",
           // Words joined by "/", abbreviations, a missing blank.
           "and/or", "in/out", "s/he", "Input/Output", "e.g.", "z.B.", "Ph.D.", "u.s.w.", "U.S.A.",
           "i.d.R.", "files.Then", "end.It",
           // Capitalised words, German gender forms, words in capitals.
           "Settings", "NutzerInnen", "BenutzerIn", "USB", "PDFs", "CANCEL",
           // A word's optional ending, mnemonic marks, a number range.
           "file(s)", "Datei(en)", "f(x)", "_Open", "10-20", "2024-01-15",
           // A hyphen or sign at a word's end, a lone sign ("-x" opens
           // an option: OptionsOfCommandLines).
           "Ctrl-", "Ctrl+", "+", "@", "_", "__", "()",
           // Letters in parentheses (a unit's symbol there is the
           // sentence path's), a word's ending.
           "(x)", "(Datei)", "(ms)", "Zeit(s)",
           // Possessives of words; acronyms joined to words.
           "user's", "it\u2019s", "USB-Stick", "HP-Datei",
           // Dots, wildcards and number signs that make no name.
           "...and", ".5", "..x", ".x.", "report*", "*", "#1", "#", "#-",
           // A possessive after closers alone owns nothing.
           "}'s", "\u201D's"}) {
    EXPECT_EQ(KeptOf(word), "") << word;
  }
}

// A name within a word's core: without an accelerator mark before a letter
// and the stars of emphasis around it; anything else as it is.
TEST(KeptWordsTest, NameWithinACore) {
  const struct {
    const char* core;
    const char* name;
  } kCases[] = {
      {"&GW", "GW"},         {"_KT", "KT"},     {"*WT*", "WT"},     {"*&KT*", "KT"},
      {"&BMR/ENCL", "BMR/ENCL"}, {"R&&D", "R&&D"}, {"**KT**", "**KT**"}, {"&", "&"},
      {"&1", "&1"},          {"*", "*"},        {"**", "**"},       {"KT", "KT"},
  };
  for (const auto& c : kCases) {
    const std::string core = c.core;
    const auto [begin, end] = NameWithin(core);
    EXPECT_EQ(core.substr(begin, end - begin), c.name) << c.core;
  }
}

TEST(KeptWordsTest, OptionsOfCommandLines) {
  for (const char* option : {"--help", "-v", "--dry-run", "--size=4", "-C", "--no_cache"}) {
    EXPECT_TRUE(IsOptionShaped(option)) << option;
    EXPECT_TRUE(IsKeptWord(option)) << option;
  }
  for (const char* word : {"-5", "--", "-", "---x", "--x-", "help", "-\xC3\xA4"}) {
    EXPECT_FALSE(IsOptionShaped(word)) << word;
  }
  // Quotes around an option are no part of it.
  const absl::optional<KeptWord> quoted = KeptWordIn("'--help'");
  ASSERT_TRUE(quoted.has_value());
  EXPECT_EQ(quoted->begin, 1u);
  EXPECT_EQ(quoted->end, 7u);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
