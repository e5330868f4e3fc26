#include "translating/offline/dictionary/dictionary.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <fstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/bilingual_dictionary/dictionary_writer.h"
#include "translating/offline/dictionary/part_of_speech.pb.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"
#include <unistd.h>

namespace translating {
namespace offline {
namespace dictionary {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ::util::testing::StatusIs;

using ::wordferry::device::mt::embedded::StringFileHandle;

DictionaryContents EnglishGerman() {
  auto contents = BuildDictionaryContents(
      "en", "de", "2026-12-01",
      {{"house", "Haus", nlp_lex::NOUN},
       {"house", "unterbringen", nlp_lex::VERB},
       {"house", "Gebäude", nlp_lex::NOUN},
       {"run", "laufen", nlp_lex::VERB},
       {"run", "Lauf", nlp_lex::HUMAN_QUALITY}});
  EXPECT_TRUE(contents.ok()) << contents.status();
  return *std::move(contents);
}

absl::StatusOr<std::unique_ptr<Dictionary>> Open(const std::string& bytes,
                                                 absl::string_view source,
                                                 absl::string_view target) {
  return Dictionary::Create(source, target, StringFileHandle::Create(bytes));
}

TEST(DictionaryTest, LooksUpBothDirectionsGroupedByPartOfSpeech) {
  const std::string bytes = SerializeDictionary(EnglishGerman());
  auto en_de = Open(bytes, "en", "de");
  ASSERT_TRUE(en_de.ok()) << en_de.status();
  EXPECT_THAT((*en_de)->Lookup("house"),
              util::testing::IsOkAndHolds(UnorderedElementsAre(
                  Pair("noun", ElementsAre("Haus", "Gebäude")),
                  Pair("verb", ElementsAre("unterbringen")))));
  EXPECT_THAT((*en_de)->Lookup("run"),
              util::testing::IsOkAndHolds(UnorderedElementsAre(
                  Pair("verb", ElementsAre("laufen")),
                  Pair("human_quality", ElementsAre("Lauf")))));
  EXPECT_THAT((*en_de)->GetBuildDate(),
              util::testing::IsOkAndHolds("2026-12-01"));

  auto de_en = Open(bytes, "de", "en");
  ASSERT_TRUE(de_en.ok()) << de_en.status();
  EXPECT_THAT((*de_en)->Lookup("Haus"),
              util::testing::IsOkAndHolds(
                  UnorderedElementsAre(Pair("noun", ElementsAre("house")))));
}

TEST(DictionaryTest, UnknownTextGivesEmptyMap) {
  auto dictionary = Open(SerializeDictionary(EnglishGerman()), "en", "de");
  ASSERT_TRUE(dictionary.ok());
  for (const char* text : {"", "hous", "houses", "Haus"}) {
    EXPECT_THAT((*dictionary)->Lookup(text),
                util::testing::IsOkAndHolds(IsEmpty()))
        << text;
  }
}

TEST(DictionaryTest, ThirdLanguageListsAllFourCodes) {
  EXPECT_THAT(
      Open(SerializeDictionary(EnglishGerman()), "fr", "de").status(),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "source or target lang codes are not valid. source_lang_code: "
               "fr target_lang_code: de x_lang_code: en y_lang_code: de"));
}

TEST(DictionaryTest, BadEntriesFailTheLookupOnly) {
  DictionaryContents unknown_pos = EnglishGerman();
  for (uint8_t& pos : unknown_pos.x_to_y->parts_of_speech) pos = 0;
  auto dictionary = Open(SerializeDictionary(unknown_pos), "en", "de");
  ASSERT_TRUE(dictionary.ok());
  EXPECT_THAT((*dictionary)->Lookup("house"),
              StatusIs(absl::StatusCode::kNotFound,
                       "Cannot convert: 0 to its Part of Speech Name"));

  DictionaryContents bad_encoding = EnglishGerman();
  const int32_t target_keys = 5;  // distinct German phrases
  for (int32_t& encoding : bad_encoding.x_to_y->phrase_encodings) {
    encoding = target_keys;
  }
  dictionary = Open(SerializeDictionary(bad_encoding), "en", "de");
  ASSERT_TRUE(dictionary.ok());
  EXPECT_THAT((*dictionary)->Lookup("run"),
              StatusIs(absl::StatusCode::kInternal,
                       AllOf(HasSubstr("phrase_encoding < target_trie_.size()"),
                             EndsWith("Invalid target phrase encoding."))));
  for (int32_t& encoding : bad_encoding.x_to_y->phrase_encodings) {
    encoding = -1;
  }
  dictionary = Open(SerializeDictionary(bad_encoding), "en", "de");
  ASSERT_TRUE(dictionary.ok());
  EXPECT_THAT((*dictionary)->Lookup("run"),
              StatusIs(absl::StatusCode::kInternal,
                       AllOf(HasSubstr("phrase_encoding >= 0"),
                             EndsWith("Invalid target phrase encoding."))));
  // The dictionary stays usable for good runs.
  EXPECT_THAT((*dictionary)->Lookup("nothing"),
              util::testing::IsOkAndHolds(IsEmpty()));
}

TEST(DictionaryTest, RunBounds) {
  DictionaryContents empty_runs = EnglishGerman();
  for (uint8_t& count : empty_runs.x_to_y->counts) count = 0;
  for (uint32_t& start : empty_runs.x_to_y->starts) start = 1000;
  auto dictionary = Open(SerializeDictionary(empty_runs), "en", "de");
  ASSERT_TRUE(dictionary.ok());
  EXPECT_THAT((*dictionary)->Lookup("house"),
              util::testing::IsOkAndHolds(IsEmpty()));

  DictionaryContents past_end = EnglishGerman();
  for (uint32_t& start : past_end.x_to_y->starts) start = 4;
  dictionary = Open(SerializeDictionary(past_end), "en", "de");
  ASSERT_TRUE(dictionary.ok());
  EXPECT_THAT((*dictionary)->Lookup("house"),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Looking up index greater or equal to content vector "
                       "size."));

  DictionaryContents short_index = EnglishGerman();
  short_index.x_to_y->starts.clear();
  short_index.x_to_y->counts.clear();
  dictionary = Open(SerializeDictionary(short_index), "en", "de");
  ASSERT_TRUE(dictionary.ok());
  EXPECT_THAT((*dictionary)->Lookup("house"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("is not valid.")));
}

TEST(DictionaryTest, DamagedFilesAreRefusedWithoutStopping) {
  const std::string good = SerializeDictionary(EnglishGerman());
  std::string wrong_identifier = good;
  wrong_identifier.replace(4, 4, "BD01");
  for (const std::string& bytes :
       {wrong_identifier, good.substr(0, good.size() / 2), std::string()}) {
    EXPECT_THAT(Open(bytes, "en", "de").status(),
                StatusIs(absl::StatusCode::kInternal,
                         "Dictionary flatbuffer corrupted."));
  }

  struct Case {
    const char* name;
    void (*damage)(DictionaryContents*);
    const char* message;
  };
  const Case cases[] = {
      {"no trie", [](DictionaryContents* c) { c->y_trie.reset(); },
       "Empty trie(s)."},
      {"no x code", [](DictionaryContents* c) { c->x_lang_code.reset(); },
       "Dictionary lacks x_lang_code."},
      {"no build date", [](DictionaryContents* c) { c->build_date.reset(); },
       "Dictionary lacks build_date."},
      {"no mapping", [](DictionaryContents* c) { c->x_to_y.reset(); },
       "source to target mapping doesn't exist."},
      {"index sizes",
       [](DictionaryContents* c) { c->x_to_y->counts.pop_back(); },
       "index vector size mismatch."},
      {"content sizes",
       [](DictionaryContents* c) { c->x_to_y->parts_of_speech.pop_back(); },
       "content vector size mismatch."},
      {"bad trie image",
       [](DictionaryContents* c) { c->x_trie = std::string(64, 'x'); },
       nullptr},
  };
  for (const Case& test_case : cases) {
    DictionaryContents contents = EnglishGerman();
    test_case.damage(&contents);
    const absl::Status status =
        Open(SerializeDictionary(contents), "en", "de").status();
    EXPECT_EQ(status.code(), absl::StatusCode::kInternal) << test_case.name;
    if (test_case.message != nullptr) {
      EXPECT_EQ(status.message(), test_case.message) << test_case.name;
    }
  }
}

std::string ReadCorpusFile(const std::string& name) {
  const char* root = std::getenv("LW_SOURCE_DIR");
  std::ifstream in(std::string(root != nullptr ? root : ".") +
                       "/fuzz/corpus/bilingual_dictionary_fuzzer/" + name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One byte of a trie image changed: marisa maps it without complaint and
// the first lookup reads far outside the file.
TEST(DictionaryTest, DamagedTrieImageIsRefusedAtCreate) {
  const std::string good = ReadCorpusFile("en-de");
  const std::string damaged = ReadCorpusFile("repro-trie-byte-6714");
  ASSERT_EQ(good.size(), damaged.size());
  ASSERT_NE(good, damaged);
  auto dictionary = Open(good, "en", "de");
  ASSERT_TRUE(dictionary.ok()) << dictionary.status();
  EXPECT_THAT((*dictionary)->Lookup("house"),
              util::testing::IsOkAndHolds(testing::Not(IsEmpty())));
  for (const auto& [source, target] : {std::pair("en", "de"), {"de", "en"}}) {
    EXPECT_THAT(Open(damaged, source, target).status(),
                StatusIs(absl::StatusCode::kInternal,
                         HasSubstr("Damaged trie image")))
        << source;
  }
}

TEST(DictionaryTest, CreateFromPath) {
  const std::string path = ::testing::TempDir() + "/en_de_" + std::to_string(getpid()) + ".bd";
  {
    std::ofstream out(path, std::ios::binary);
    out << SerializeDictionary(EnglishGerman());
  }
  auto dictionary = Dictionary::Create("en", "de", absl::string_view(path));
  ASSERT_TRUE(dictionary.ok()) << dictionary.status();
  EXPECT_THAT((*dictionary)->Lookup("run"),
              util::testing::IsOkAndHolds(testing::SizeIs(2)));
  std::remove(path.c_str());
  EXPECT_FALSE(Dictionary::Create("en", "de", absl::string_view(path)).ok());
}

TEST(DictionaryWriterTest, ParsesWordListLines) {
  auto entries = ParseDictionaryLines("house\tHaus\tNOUN\r\n\nrun\tlaufen\tVERB");
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].y_phrase, "Haus");
  EXPECT_EQ((*entries)[1].part_of_speech, nlp_lex::VERB);
  EXPECT_THAT(ParseDictionaryLines("a\tb\tnoun").status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("unknown part of speech")));
  EXPECT_THAT(ParseDictionaryLines("a\tb").status(),
              StatusIs(absl::StatusCode::kInvalidArgument));
}

TEST(PartOfSpeechTest, NamesAndParsing) {
  EXPECT_EQ(nlp_lex::PartOfSpeech_Name(nlp_lex::PBMT_DICT_POS), "PBMT_DICT_POS");
  EXPECT_EQ(nlp_lex::PartOfSpeech_Name(static_cast<nlp_lex::PartOfSpeech>(24)),
            "");
  EXPECT_FALSE(nlp_lex::PartOfSpeech_IsValid(0));
  nlp_lex::PartOfSpeech pos;
  EXPECT_TRUE(nlp_lex::PartOfSpeech_Parse("HUMAN_QUALITY", &pos));
  EXPECT_EQ(pos, nlp_lex::HUMAN_QUALITY);
  EXPECT_FALSE(nlp_lex::PartOfSpeech_Parse("noun", &pos));
}

}  // namespace
}  // namespace dictionary
}  // namespace offline
}  // namespace translating
