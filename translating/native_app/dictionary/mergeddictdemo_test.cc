// Whole texts through the text entry on the German-English demo package.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "nlp/pagelight/decoder/pagelight_decoder_testing.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/names/kept_names.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::IsEmpty;
using ::testing::Pair;

class DemoTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        LoadDictionary(std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict", "en",
                       "de", "25", &state_));
  }
  void TearDown() override { UnloadDictionary(&state_); }

  MergedDictState state_;
};

TEST_F(DemoTextTest, OneWordTranslatesWithItsLexicon) {
  std::string translation;
  offline::service::ExecutionInfo info;
  Lexicon lexicon;
  const absl::Status status =
      DoTranslate(state_, false, "en", "de", "house", true, nullptr,
                  &translation, nullptr, &info, &lexicon);
  EXPECT_TRUE(status.ok()) << status;
  EXPECT_EQ(translation, "Haus");
  EXPECT_EQ(info.source(), offline::service::SOURCE_STT);
  EXPECT_THAT(lexicon, Contains(Pair("noun", "Haus")));
  for (const auto& [part_of_speech, target] : lexicon) {
    EXPECT_FALSE(part_of_speech.empty()) << target;
  }

  EXPECT_TRUE(DoTranslate(state_, false, "en", "de", "good house", true,
                          nullptr, &translation, nullptr, &info, &lexicon)
                  .code() != absl::StatusCode::kInternal);
  EXPECT_THAT(lexicon, IsEmpty());
}

// The names the package keeps of a text, both ways: acronyms the
// catalogues never translate, program names no entry holds whole, words
// the catalogues keep; none in a text in capitals, no word in capitals the
// dictionaries hold in small letters, no hyphened word they hold.
TEST_F(DemoTextTest, PackageNamesAreAcronymsProgramsAndKeptWords) {
  MergedDictState german;
  ASSERT_TRUE(LoadDictionary(std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict", "de", "en",
                             "25", &german));
  const struct {
    MergedDictState* state;
    const char* text;
    std::vector<std::string> names;
  } kCases[] = {
      // Acronyms first, inside, last, quoted; both ways.
      {&state_, "CSD windows have no border.", {"CSD"}},
      {&state_, "The border of CSD windows", {"CSD"}},
      // Capitals after a number are its unit, which the unit rule keeps.
      {&state_, "Exposure: -2.5 EV", {}},
      {&state_, "Print it as \u201CCSD\u201D.", {"CSD"}},
      {&german, "CSD ist aktiv.", {"CSD"}},
      {&german, "Die Fenster mit CSD", {"CSD"}},
      // An acronym is kept where its small letters spell a word too
      // (German "ev"), but a closed word written for weight, a state or a
      // number word.
      {&german, "EV ist aktiv.", {"EV"}},
      {&state_, "The CAT team", {"CAT"}},
      {&state_, "Power source (UPS)", {"UPS"}},
      {&state_, "_Mac (CR)", {"CR"}},
      {&state_, "Turn ON/OFF now", {}},
      {&state_, "Remove ALL notes", {}},
      {&state_, "Open TWO files", {}},
      {&german, "Der Zeiger ist NULL", {"NULL"}},
      {&state_, "The handle is NULL here", {"NULL"}},
      {&state_, "Set CAT/BRL now", {"CAT/BRL"}},
      {&state_, "Open all PDFs", {"PDFs"}},
      {&state_, "Restart the D-BUS service", {"D-BUS"}},
      // A longer word in capitals whose small letters are a word is
      // emphasis; one word alone in capitals is an acronym only where its
      // small letters spell none.
      {&state_, "WARNING: the disk is full", {}},
      {&state_, "JS", {"JS"}},
      {&state_, "SAVE", {}},
      // Capitals the catalogues translate, words in capitals, a text in
      // capitals.
      {&state_, "Use AND here", {}},
      {&state_, "Do NOT open the file.", {}},
      {&state_, "THE CSD WINDOWS", {}},
      {&german, "NICHT \u00F6ffnen", {}},
      // Program names of small letters and hyphens, any place, both ways.
      {&state_, "gnome-weather shows the weather.", {"gnome-weather"}},
      {&state_, "Install webp-pixbuf-loader", {"webp-pixbuf-loader"}},
      {&german, "Starte gnome-weather jetzt.", {"gnome-weather"}},
      {&state_, "Send an e-mail", {}},
      // A word of small letters joined by hyphens that no entry holds
      // whole is a name, whatever its parts are; one held whole, or a
      // number word, is a word.
      {&state_, "Start dun-panel", {"dun-panel"}},
      {&state_, "Install kerb-meter-tools", {"kerb-meter-tools"}},
      {&state_, "The built-in camera", {}},
      {&state_, "twenty-one files", {}},
      // A word the catalogues keep, but opening a sentence of more words.
      {&state_, "Open Nautilus", {"Nautilus"}},
      {&state_, "Nautilus", {"Nautilus"}},
      {&state_, "Nautilus shows the files.", {}},
      {&german, "Nautilus", {"Nautilus"}},
      {&state_, "Open the house", {}},
      // A letter alone before a question mark or the text's last full
      // stop is a letter; before another full stop an initial.
      {&state_, "Where is x?", {"x"}},
      {&state_, "Copy the pages to x.", {"x"}},
      {&german, "Wo ist y?", {"y"}},
      {&german, "Siehe z. B. hier", {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PackageNamesIn(*c.state, c.text), c.names) << c.text;
  }
  UnloadDictionary(&german);
}

// Sentences through the phrase-based path, checked against the
// exhaustive reference on the inputs the engine gave the decoder.
class DemoPhrasePathTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPagelightDecoderFactory(
        &pagelight_testing::RecordingDecoder::Factory);
    const std::string prefix = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
    en_de_ = new MergedDictState;
    de_en_ = new MergedDictState;
    loaded_ = LoadDictionary(prefix, "en", "de", "25", en_de_) &&
              LoadDictionary(prefix, "de", "en", "25", de_en_);
  }
  static void TearDownTestSuite() {
    UnloadDictionary(en_de_);
    UnloadDictionary(de_en_);
    delete en_de_;
    delete de_en_;
    RegisterPagelightDecoderFactory(&PagelightDecoder::Create);
  }
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    pagelight_testing::RecordingDecoder::TakeCalls();
  }

  static const MergedDictState& StateFrom(const std::string& source) {
    return source == "en" ? *en_de_ : *de_en_;
  }

  // Checks every decode made since the last check; returns their number.
  static size_t CheckDecodes(const MergedDictState& state) {
    const std::vector<pagelight_testing::DecodeCall> calls =
        pagelight_testing::RecordingDecoder::TakeCalls();
    const DecoderModeOptions& mode =
        state.decoder_options.mode_options.at(pagelight::TEXT);
    pagelight_testing::ReferenceScorer reference(mode,
                                                 state.decoder_options.lm);
    for (const pagelight_testing::DecodeCall& call : calls) {
      std::vector<std::string> words;
      for (const auto& token : call.tokens) words.push_back(token.second);
      SCOPED_TRACE(absl::StrJoin(words, " "));
      const auto [best, runner_up] =
          reference.BestAndRunnerUp(call.tokens, call.phrases);
      const double decoded =
          reference.Score(call.tokens, call.phrases, call.result);
      std::vector<std::string> pieces;
      for (const TranslationEntry& entry : call.result) {
        pieces.push_back(entry.target);
      }
      const std::string text = absl::StrJoin(pieces, " ");
      EXPECT_NEAR(decoded, best.score, 1e-4)
          << "decoded \"" << text << "\", reference \"" << best.text << "\"";
      if (best.score - runner_up.score > 0.01) {
        EXPECT_EQ(text, best.text);
      }
      ExpectWordsFromTheCoveredKeys(call);
    }
    return calls.size();
  }

  // The entries cover the tokens in order without gaps, and every output
  // word is a word of a candidate of the key an entry covers, or the token
  // it copies through.
  static void ExpectWordsFromTheCoveredKeys(
      const pagelight_testing::DecodeCall& call) {
    size_t next = 0;
    for (const TranslationEntry& entry : call.result) {
      ASSERT_EQ(static_cast<size_t>(entry.src_start), next);
      ASSERT_GE(entry.src_length, 1);
      const size_t end = next + static_cast<size_t>(entry.src_length);
      ASSERT_LE(end, call.tokens.size());
      std::vector<std::string> key;
      for (size_t i = next; i < end; ++i) key.push_back(call.tokens[i].second);
      std::set<std::string> allowed;
      const auto candidates = call.phrases.find(absl::StrJoin(key, " "));
      if (candidates != call.phrases.end()) {
        for (const DecoderTargetAndCost& candidate : candidates->second) {
          for (absl::string_view word :
               absl::StrSplit(candidate.target, ' ', absl::SkipEmpty())) {
            allowed.emplace(word);
          }
        }
      } else if (key.size() == 1) {
        allowed.insert(key[0]);
      }
      for (absl::string_view word :
           absl::StrSplit(entry.target, ' ', absl::SkipEmpty())) {
        EXPECT_EQ(allowed.count(std::string(word)), 1u)
            << word << " in " << entry.target;
      }
      next = end;
    }
    EXPECT_EQ(next, call.tokens.size());
  }

  static MergedDictState* en_de_;
  static MergedDictState* de_en_;
  static bool loaded_;
};

MergedDictState* DemoPhrasePathTest::en_de_ = nullptr;
MergedDictState* DemoPhrasePathTest::de_en_ = nullptr;
bool DemoPhrasePathTest::loaded_ = false;

TEST_F(DemoPhrasePathTest, SentencesTakeTheBestPathOfTheirCandidates) {
  const std::pair<const char*, const char*> sentences[] = {
      // Not keys of the package ("the dog" is one).
      {"en", "the old dog"}, {"en", "the black cat"}, {"en", "my new book"},
      {"en", "a small house"}, {"en", "my xyzzy"}, {"de", "der hund"},
      {"de", "die katze"}, {"de", "das wasser"},
  };
  for (const auto& [source, text] : sentences) {
    SCOPED_TRACE(text);
    const std::string target = std::string(source) == "en" ? "de" : "en";
    const MergedDictState& state = StateFrom(source);
    std::string translation;
    offline::service::ExecutionInfo info;
    const absl::Status status =
        DoTranslate(state, false, source, target, text, true, nullptr,
                    &translation, nullptr, &info, nullptr);
    EXPECT_TRUE(status.ok()) << status;
    EXPECT_EQ(info.source(), offline::service::SOURCE_PBMT_PRIMARY);
    EXPECT_EQ(CheckDecodes(state), 1u);
    if (std::string(text) == "my xyzzy") {
      EXPECT_THAT(translation, ::testing::EndsWith(" xyzzy"));
    }
  }
}

TEST_F(DemoPhrasePathTest, UsageExamplesTakeTheBestPathOfTheirCandidates) {
  std::ifstream in(LW_DEMO_SENTENCES);
  ASSERT_TRUE(in) << LW_DEMO_SENTENCES;
  int sentences = 0;
  size_t decodes = 0;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> fields = absl::StrSplit(line, '\t');
    ASSERT_EQ(fields.size(), 2u) << line;
    const MergedDictState& state = StateFrom(fields[0]);
    std::string output;
    TranslateOneSentencePB(state, state.decoders[0].get(), fields[1], &output);
    decodes += CheckDecodes(state);
    ++sentences;
  }
  EXPECT_EQ(sentences, 100);
  EXPECT_EQ(decodes, 100u);
}

TEST_F(DemoPhrasePathTest, SingleTermsAndTheLexiconStayAsTheyWere) {
  std::string translation;
  offline::service::ExecutionInfo info;
  Lexicon lexicon;
  ASSERT_TRUE(DoTranslate(*en_de_, false, "en", "de", "good morning", true,
                          nullptr, &translation, nullptr, &info, &lexicon)
                  .ok());
  EXPECT_EQ(translation, "Guten Morgen!");
  EXPECT_EQ(info.source(), offline::service::SOURCE_STT);
}

// A label no whole-input answer holds takes the form of German labels,
// composed from its words' interface senses; the same words as a sentence
// keep the phrase-based path's order, an interface word ("folder") with the
// sense running text gives it and the opening verb the labels' command verb.
TEST_F(DemoPhrasePathTest, LabelsTakeTheLabelFormSentencesDoNot) {
  std::string label;
  std::string sentence;
  offline::service::ExecutionInfo info;
  ASSERT_TRUE(DoTranslate(*en_de_, false, "en", "de", "Open the new folder",
                          true, nullptr, &label, nullptr, &info, nullptr)
                  .ok());
  EXPECT_EQ(label, "Den neuen Ordner öffnen");
  ASSERT_TRUE(DoTranslate(*en_de_, false, "en", "de", "Open the new folder.",
                          true, nullptr, &sentence, nullptr, &info, nullptr)
                  .ok());
  EXPECT_EQ(sentence, "Öffnen der neue Ordner.");

  ASSERT_TRUE(DoTranslate(*de_en_, false, "de", "en", "Den neuen Ordner öffnen",
                          true, nullptr, &label, nullptr, &info, nullptr)
                  .ok());
  EXPECT_EQ(label, "Open the new folder");
  ASSERT_TRUE(DoTranslate(*de_en_, false, "de", "en",
                          "Den neuen Ordner öffnen.", true, nullptr, &sentence,
                          nullptr, &info, nullptr)
                  .ok());
  EXPECT_EQ(sentence, "The new folder open.");
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void StoreU32(std::string* bytes, size_t at, uint32_t value) {
  std::memcpy(&(*bytes)[at], &value, sizeof(value));
}

TEST(DemoPackageDamageTest, MisalignedTranslatesDataFailsTheLoad) {
  // The package in a directory of its own, with the data offset 48 of the
  // English side's Translates segment moved to 51 and every checksum stored
  // again: the checks once passed it, and "house" found no translation.
  std::string dir = ::testing::TempDir() + "demo_damage_XXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  const std::string base = "/merged_dict_de_en_25";
  bool moved = false;
  for (const char* suffix : {"_both.bin", "_from_en.bin", "_update.bin"}) {
    std::string file = ReadAll(std::string(LW_DEMO_PACKAGE_DIR) + base + suffix);
    ASSERT_GE(file.size(), kFileHeaderSize) << suffix;
    const uint32_t length = LoadU32(file.data(), 8);
    for (uint32_t at = kFileHeaderSize; at + kShortSegmentHeaderSize <= length;) {
      const uint32_t segment_length = LoadU32(file.data(), at + 8);
      ASSERT_GE(segment_length, kShortSegmentHeaderSize);
      const uint16_t kind = LoadU16(file.data(), at);
      if (!moved && (kind == kSegTranslatesLangA || kind == kSegTranslatesLangB) &&
          LoadU32(file.data(), at + 36) == 48) {
        StoreU32(&file, at + 36, 51);
        StoreU32(&file, at + 12, 0);
        StoreU32(&file, at + 12, CreateChecksum(file.data() + at, segment_length));
        StoreU32(&file, 12, 0);
        StoreU32(&file, 12, CreateChecksum(file.data(), length));
        moved = true;
      }
      at += segment_length;
    }
    std::ofstream(dir + base + suffix, std::ios::binary) << file;
  }
  ASSERT_TRUE(moved);
  MergedDictState state;
  EXPECT_FALSE(LoadDictionary(dir + "/merged_dict", "en", "de", "25", &state));
  std::filesystem::remove_all(dir);
}

// The demo package's English-German spec, as a manager loads it.
offline::service::DictSpec DemoSpec() {
  offline::service::DictSpec spec;
  spec.set_source_language("en");
  spec.set_target_language("de");
  spec.set_variant("25");
  spec.set_dictionary_path(LW_DEMO_PACKAGE_DIR);
  return spec;
}

// The request says where its text comes from, and the manager's interface
// pass reads the text so on every entry: in a C format string a brace
// field is text and translated, where without flags the common grammars
// keep it.
TEST(DemoManagerTest, RequestFlagsReachTheInterfacePass) {
  DictionaryManager manager;
  ASSERT_EQ(manager.LoadDictionary(DemoSpec()), 0);
  const std::string text = "Open {house} now";
  offline::service::TranslateRequest flagged;
  flagged.set_text(text);
  flagged.set_split_into_sentences(true);
  flagged.set_interface_string(true);
  flagged.add_format_flags("c-format");
  const offline::service::TranslateResponse response = manager.DoTranslate(flagged);
  ASSERT_EQ(response.result(), offline::service::RESULT_SUCCESS);
  EXPECT_THAT(response.translation(), Not(HasSubstr("{house}")));
  EXPECT_EQ(manager.DoTranslateNoLock(flagged).translation(), response.translation());
  // Without flags the common grammars keep the field; the string and batch
  // calls take texts without flags.
  offline::service::TranslateRequest request = flagged;
  request.clear_interface_string();
  request.clear_format_flags();
  const offline::service::TranslateResponse plain = manager.DoTranslate(request);
  ASSERT_EQ(plain.result(), offline::service::RESULT_SUCCESS);
  EXPECT_THAT(plain.translation(), HasSubstr("{house}"));
  EXPECT_EQ(manager.DoTranslate(text), plain.translation());
  std::vector<std::string> outputs;
  ASSERT_TRUE(manager.DoTranslate({text}, nullptr, 1, &outputs));
  EXPECT_THAT(outputs, ::testing::ElementsAre(plain.translation()));
}

// The package's label entries are whole-input answers of keys that open
// with a marker word ("_noun_ folder"): a text spelling such a key, as a
// line for the translator or as a catalogue entry for the localiser
// (examples/translate/testdata/translate_en_de_label_marker_*.txt,
// localize_doubled_marks_and_marker_entries.txt), is translated as text,
// its marker-shaped word kept as written, and none of the entries' answers
// comes out ("__noun_ folder" once gave "_m_ Ord_ner Ordner ordner"). The
// composer still finds its entries.
TEST(DemoManagerTest, TextsReachNoLabelEntry) {
  DictionaryManager manager;
  ASSERT_EQ(manager.LoadDictionary(DemoSpec()), 0);
  for (bool catalogue_entry : {false, true}) {
    for (const std::string text :
         {"__noun_ folder", "__verb_ open", "__adj_ new", "_noun_ folder",
          "_verb_ open", "_adj_ new", "_NOUN_ folder", "_nöun_ folder",
          "_prep_ to move", "_style_ articles"}) {
      offline::service::TranslateRequest request;
      request.set_text(text);
      request.set_split_into_sentences(true);
      request.set_interface_string(catalogue_entry);
      const std::string translation = manager.DoTranslate(request).translation();
      SCOPED_TRACE(absl::StrCat(text, catalogue_entry ? " (catalogue entry)" : "",
                                " -> ", translation));
      const std::vector<std::string> words = absl::StrSplit(translation, ' ');
      EXPECT_EQ(words[0], text.substr(0, text.find(' ')));
      for (size_t i = 1; i < words.size(); ++i) {
        EXPECT_FALSE(IsLabelEntryMarker(words[i]) ||
                     absl::StrContains(words[i], "_"))
            << words[i];
      }
      EXPECT_LE(words.size(), 3u);
    }
    offline::service::TranslateRequest label;
    label.set_text("Open the new folder");
    label.set_split_into_sentences(true);
    label.set_interface_string(catalogue_entry);
    EXPECT_EQ(manager.DoTranslate(label).translation(),
              "Den neuen Ordner öffnen");
  }
}

// An English label the composer words, asked with the request's reading,
// writes the package's acronyms joined to their nouns, an ordinal before
// them declined, with an accelerator mark too.
TEST(DemoManagerTest, ComposedLabelsJoinTheirAcronymsToTheirNouns) {
  DictionaryManager manager;
  ASSERT_EQ(manager.LoadDictionary(DemoSpec()), 0);
  const struct {
    const char* text;
    const char* translation;
  } kCases[] = {
      {"Open the second USB port", "Den zweiten USB-Port \u00f6ffnen"},
      {"Select the tenth PDF page", "Die zehnte PDF-Seite ausw\u00e4hlen"},
      {"Second XML Element", "Zweites XML-Element"},
      {"&First USB port", "&Erster USB-Port"},
  };
  for (const auto& c : kCases) {
    for (bool catalogue_entry : {false, true}) {
      offline::service::TranslateRequest request;
      request.set_text(c.text);
      request.set_split_into_sentences(true);
      request.set_interface_string(catalogue_entry);
      EXPECT_EQ(manager.DoTranslate(request).translation(), c.translation)
          << c.text << (catalogue_entry ? " (catalogue entry)" : "");
    }
  }
}

// Labels joined by "|" in one request are translated as each label alone:
// what the whole's reading decides across a "|" (a pair of states, a
// count and its noun, a word in capitals amid small letters) is not a
// part's, and a part alone keeps what a label alone keeps ("OK").
TEST(DemoManagerTest, PartsJoinedByPipesTranslateAsEachAlone) {
  DictionaryManager manager;
  ASSERT_EQ(manager.LoadDictionary(DemoSpec()), 0);
  for (const std::string text :
       {"File | Edit | View", "Enabled | Disabled | Hidden", "Open 3 | files", "OK | Cancel",
        "SAVE | save all files", "USB Port | Network printer", "First | Second page",
        "Save %s | Open %d files"}) {
    for (bool catalogue_entry : {false, true}) {
      offline::service::TranslateRequest request;
      request.set_split_into_sentences(true);
      request.set_interface_string(catalogue_entry);
      std::vector<std::string> parts;
      for (absl::string_view part : absl::StrSplit(text, " | ")) {
        request.set_text(std::string(part));
        parts.push_back(manager.DoTranslate(request).translation());
      }
      request.set_text(text);
      EXPECT_EQ(manager.DoTranslate(request).translation(), absl::StrJoin(parts, " | "))
          << text << (catalogue_entry ? " (catalogue entry)" : "");
    }
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
