#include "translating/native_app/dictionary/mergeddict.h"

#include <minizip/zip.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"
#include "translating/native_app/dictionary/dictionaryutil.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/offline/translator/base/translate_instance.h"

namespace translating::native_app::mergeddict {

class MergedDictionaryTestPeer {
 public:
  static MergedDictState& State(MergedDictionary& dictionary) {
    return dictionary.state_;
  }
};

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::translating::offline::service::DictSpec;
using ::translating::offline::service::TranslateRequest;
using ::translating::offline::service::TranslateResponse;
using testing::EnglishFrenchWords;
using testing::GermanEnglishWords;
using testing::MakeTestDirectory;
using testing::SpecOf;
using testing::WriteTestPackage;
namespace service = ::translating::offline::service;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MergedDictionaryNamesTest, FilesAreNamedByTheSortedDictionaryNames) {
  struct Case {
    const char* source;
    const char* target;
    std::vector<std::string> paths;  // types 0, 1, 2, 3
  } cases[] = {
      {"es", "en",
       {"/p/merged_dict_en_es_25_both.bin", "/p/merged_dict_en_es_25_from_es.bin",
        "", "/p/merged_dict_en_es_25_update.bin"}},
      {"en", "es",
       {"/p/merged_dict_en_es_25_both.bin", "/p/merged_dict_en_es_25_from_en.bin",
        "", "/p/merged_dict_en_es_25_update.bin"}},
      {"zh-Hant", "en",
       {"/p/merged_dict_en_zh_25_both.bin", "/p/merged_dict_en_zh_25_from_zh.bin",
        "", "/p/merged_dict_en_zh_25_update.bin"}},
  };
  for (const Case& c : cases) {
    DictSpec spec;
    spec.set_source_language(c.source);
    spec.set_target_language(c.target);
    spec.set_dictionary_path("/p");  // variant left at its default
    MergedDictionary dictionary(spec);
    for (int type = 0; type < 4; ++type) {
      EXPECT_EQ(
          dictionary.GetPackageFile(static_cast<PackageFileType>(type)).path(),
          c.paths[type])
          << c.source << " type " << type;
    }
    EXPECT_FALSE(dictionary.IsFullyLoaded());
  }
}

TEST(MergedDictionaryNamesTest, UriTableOfThePhraseBasedPackage) {
  DictSpec spec;
  spec.set_source_language("es");
  spec.set_target_language("en");
  auto& uris = *spec.mutable_packages()
                    ->mutable_pbmt_package()
                    ->mutable_stashbox_file_uri_map()
                    ->mutable_key_values();
  uris["merged_dict_en_es_25_both.bin"] = "file:///x/both";
  (*spec.mutable_file_checksum_map())["merged_dict_en_es_25_both.bin"] = "ab";
  MergedDictionary dictionary(spec);
  EXPECT_EQ(dictionary.GetPackageFile(kPackageFileBoth).path(), "file:///x/both");
  EXPECT_EQ(dictionary.GetPackageFile(kPackageFileBoth).checksum(), "ab");
  EXPECT_EQ(dictionary.GetPackageFile(kPackageFileFrom).path(), "");
  EXPECT_FALSE(dictionary.GetPackageFile(kPackageFileBoth).IsOptional());
}

class MergedDictionaryLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTestDirectory("merged_dict");
    package_ = WriteTestPackage(root_, GermanEnglishWords(), "de", "en");
  }

  std::string root_;
  std::string package_;
};

TEST_F(MergedDictionaryLoadTest, LoadsAndAnswersForBothDirections) {
  MergedDictionary dictionary(SpecOf("de", "en", package_));
  EXPECT_EQ(dictionary.LoadExistingFiles(), 0);
  EXPECT_TRUE(dictionary.IsFullyLoaded());
  EXPECT_TRUE(dictionary.IsFullyLoaded("en", "de"));
  EXPECT_TRUE(dictionary.IsFullyLoaded("de", "en"));
  EXPECT_TRUE(dictionary.IsFullyLoaded("", ""));
  EXPECT_FALSE(dictionary.IsFullyLoaded("en", "fr"));
  EXPECT_EQ(dictionary.GetBuildDateCarefully(), testing::kTestPackageBuildDate);
  EXPECT_EQ(dictionary.DoTranslate(std::string("hund")), "dog");

  EXPECT_EQ(dictionary.Unload(), 0);
  EXPECT_FALSE(dictionary.IsFullyLoaded("de", "en"));
  EXPECT_TRUE(dictionary.GetPackageFile(kPackageFileBoth).IsEmpty());
  TranslateRequest request;
  request.set_text("hund");
  EXPECT_EQ(dictionary.DoTranslate(request).result(),
            service::RESULT_ERROR_NOT_READY);
}

TEST_F(MergedDictionaryLoadTest, MissingUpdateFileIsRequiredUnlessBilingual) {
  const std::string update = package_ + "/merged_dict_de_en_25_update.bin";
  ASSERT_EQ(unlink(update.c_str()), 0);
  {
    absl::CaptureLogSink log;
    MergedDictionary dictionary(SpecOf("de", "en", package_));
    EXPECT_EQ(dictionary.LoadExistingFiles(), 1);
    EXPECT_FALSE(dictionary.IsFullyLoaded());
    EXPECT_THAT(log.Messages(), Contains("Failed to load a new file: " + update));
    EXPECT_THAT(log.Messages(), Contains(HasSubstr("Dictionary build date: ")));
  }
  DictSpec spec = SpecOf("de", "en", package_);
  spec.mutable_packages()->mutable_dictionary_package()->set_directory_path(
      package_);
  MergedDictionary dictionary(spec);
  EXPECT_TRUE(dictionary.GetPackageFile(kPackageFileUpdate).IsOptional());
  EXPECT_EQ(dictionary.LoadExistingFiles(), 0);
}

TEST_F(MergedDictionaryLoadTest, DigestsAreChecked) {
  const std::string base = "merged_dict_de_en_25_from_de.bin";
  const std::string bytes = ReadAll(package_ + "/" + base);
  DictSpec spec = SpecOf("de", "en", package_);
  (*spec.mutable_file_checksum_map())[base] =
      DictionaryUtil::GetSHA256Checksum(
          reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(MergedDictionary(spec).LoadExistingFiles(), 0);

  (*spec.mutable_file_checksum_map())[base] = std::string(64, '0');
  absl::CaptureLogSink log;
  MergedDictionary dictionary(spec);
  EXPECT_EQ(dictionary.LoadExistingFiles(), 2);
  EXPECT_THAT(log.Messages(),
              Contains("Failed to load: " + package_ + "/" + base));
}

TEST_F(MergedDictionaryLoadTest, DamagedFileFailsTheChecks) {
  const std::string path = package_ + "/merged_dict_de_en_25_from_de.bin";
  std::string bytes = ReadAll(path);
  bytes[bytes.size() / 2] ^= 0x01;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  absl::CaptureLogSink log;
  MergedDictionary dictionary(SpecOf("de", "en", package_));
  EXPECT_EQ(dictionary.LoadExistingFiles(), 2);
  EXPECT_THAT(log.Messages(), Contains("Error when initializing a dictionary: 2"));
}

TEST_F(MergedDictionaryLoadTest, UnsafeCodesFailBeforeAnyFile) {
  for (const char* code : {"../de", "de/x", ""}) {
    MergedDictionary dictionary(SpecOf(code, "en", package_));
    EXPECT_EQ(dictionary.GetPackageFile(kPackageFileBoth).path(), "") << code;
    EXPECT_EQ(dictionary.LoadExistingFiles(), 1) << code;
    EXPECT_TRUE(dictionary.GetPackageFile(kPackageFileBoth).IsEmpty());
  }
}

TEST_F(MergedDictionaryLoadTest, UnsafeVariantFailsBeforeAnyFile) {
  for (const char* variant : {"25/../../x", "a/b", "..", ""}) {
    absl::CaptureLogSink log;
    DictSpec spec = SpecOf("de", "en", package_);
    spec.set_variant(variant);
    MergedDictionary dictionary(spec);
    EXPECT_EQ(dictionary.GetPackageFile(kPackageFileBoth).path(), "")
        << variant;
    EXPECT_EQ(dictionary.LoadExistingFiles(), 1) << variant;
    EXPECT_THAT(log.Messages(), Contains(HasSubstr("Refused package variant")));
  }
}

// Answers every call with the given failure.
class FailingTranslator : public OfflineTranslator {
 public:
  absl::StatusOr<std::vector<offline::translator::base::TranslationResult>>
  Translate(absl::string_view, absl::string_view,
            absl::Span<const absl::string_view>) override {
    return absl::InternalError("model failed");
  }
};

class MergedDictionaryTranslateTest : public MergedDictionaryLoadTest {
 protected:
  void SetUp() override {
    MergedDictionaryLoadTest::SetUp();
    dictionary_ = std::make_unique<MergedDictionary>(
        SpecOf("en", "de", package_));
    ASSERT_EQ(dictionary_->LoadExistingFiles(), 0);
  }

  TranslateResponse Translate(const std::string& text, bool lexicon = false) {
    TranslateRequest request;
    request.set_text(text);
    request.set_include_lexicon_items(lexicon);
    request.set_split_into_sentences(true);
    return dictionary_->DoTranslate(request);
  }

  std::unique_ptr<MergedDictionary> dictionary_;
};

TEST_F(MergedDictionaryTranslateTest, ResultCodesSayWhatHappened) {
  struct Case {
    std::string text;
    service::Result result;
    std::string translation;
  } cases[] = {
      {"dog", service::RESULT_SUCCESS, "Hund"},
      {"", service::RESULT_SUCCESS, ""},
      {"do\xC3g", service::RESULT_ERROR_INVALID_ARGUMENT, ""},
      // No path for sentences: copied through, and the code says so.
      {"the dog barks loudly",
       service::RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE,
       "the dog barks loudly"},
  };
  for (const Case& c : cases) {
    const TranslateResponse response = Translate(c.text);
    EXPECT_EQ(response.result(), c.result) << c.text;
    EXPECT_TRUE(response.has_translation()) << c.text;
    EXPECT_EQ(response.translation(), c.translation) << c.text;
    EXPECT_TRUE(response.has_execution_info()) << c.text;
  }
  EXPECT_EQ(Translate("dog").execution_info().source(), service::SOURCE_STT);
  EXPECT_THAT(Translate("the dog barks loudly").execution_info().untranslated(),
              ElementsAre("the dog barks loudly"));
}

TEST_F(MergedDictionaryTranslateTest, FailingNeuralTranslatorIsCorrupted) {
  MergedDictionaryTestPeer::State(*dictionary_).offline_translator =
      std::make_unique<FailingTranslator>();
  EXPECT_EQ(Translate("the dog barks loudly").result(),
            service::RESULT_ERROR_CORRUPTED);
  EXPECT_EQ(Translate("dog").result(), service::RESULT_SUCCESS);
}

TEST(ResultFromTranslationStatusTest, MapsEveryStatus) {
  EXPECT_EQ(ResultFromTranslationStatus(absl::OkStatus()),
            service::RESULT_SUCCESS);
  EXPECT_EQ(ResultFromTranslationStatus(absl::InvalidArgumentError("")),
            service::RESULT_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ResultFromTranslationStatus(absl::FailedPreconditionError("")),
            service::RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE);
  for (const absl::Status& other :
       {absl::InternalError(""), absl::UnknownError(""),
        absl::DataLossError(""), absl::ResourceExhaustedError("")}) {
    EXPECT_EQ(ResultFromTranslationStatus(other),
              service::RESULT_ERROR_CORRUPTED);
  }
}

TEST_F(MergedDictionaryTranslateTest, LexiconSortedAndOnlyWhenAsked) {
  const TranslateResponse with = Translate("house", /*lexicon=*/true);
  EXPECT_EQ(with.translation(), "Haus");
  ASSERT_TRUE(with.has_lexicon_items());
  std::vector<std::string> parts;
  for (const auto& item : with.lexicon_items().items()) {
    parts.push_back(item.part_of_speech());
  }
  EXPECT_THAT(parts, ElementsAre("adjective", "noun", "verb"));
  EXPECT_THAT(with.lexicon_items().items(1).translations(),
              ElementsAre("Haus"));
  EXPECT_FALSE(Translate("house").has_lexicon_items());
  EXPECT_FALSE(Translate("house dog", true).has_lexicon_items());
}

TEST_F(MergedDictionaryTranslateTest, BatchFillsOutputsAndReportsErrors) {
  const DecoderWorkerOption option(nullptr, false, 1);
  std::vector<std::string> outputs = {"kept"};
  EXPECT_TRUE(dictionary_->DoTranslate({}, option, &outputs));
  EXPECT_THAT(outputs, ElementsAre("kept"));
  EXPECT_TRUE(dictionary_->DoTranslate({"dog", "house"}, option, &outputs));
  EXPECT_THAT(outputs, ElementsAre("Hund", "Haus"));
  EXPECT_FALSE(dictionary_->DoTranslate({"dog", "do\xC3g"}, option, &outputs));
  EXPECT_THAT(outputs, ElementsAre("Hund", ""));
}

// Writes a zip archive of (name, content) entries.
std::string WriteZip(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>&
                         entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zip, nullptr);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info = {};
    EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0,
                                  nullptr, 0, nullptr, 0, 0),
              ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zip, content.data(), content.size()), ZIP_OK);
    EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
  return path;
}

TEST(ExtractDictionaryZipFileTest, FindsThePackageDirectory) {
  const std::string dir = MakeTestDirectory("zip");
  const std::string destination = MakeTestDirectory("unzipped");
  const std::string good = WriteZip(
      dir + "/good.zip", {{"dict.en_es_25/readme", "x"},
                          {"dict.en_es_25/merged_dict_en_es_25_both.bin", "b"}});
  ExtractedDictionaryInfo info;
  EXPECT_EQ(ExtractDictionaryZipFile(destination, good, &info), 0);
  EXPECT_EQ(info.lang1, "en");
  EXPECT_EQ(info.lang2, "es");
  EXPECT_EQ(info.variant, "25");
  EXPECT_EQ(info.path, destination + "/dict.en_es_25");
  EXPECT_EQ(ReadAll(info.path + "/merged_dict_en_es_25_both.bin"), "b");
  EXPECT_EQ(ExtractDictionaryZipFile(destination, good, nullptr), 0);

  const std::string other = WriteZip(
      dir + "/other.zip", {{"dict.en_es_25/merged_dict_en_fr_25_both.bin", ""}});
  EXPECT_EQ(ExtractDictionaryZipFile(destination, other, &info), 2);
  // The dots are literal: no directory "dict.en_es_25" comes from this one.
  const std::string undotted = WriteZip(
      dir + "/undotted.zip", {{"dictXen_es_25/merged_dict_en_es_25_both.bin", ""}});
  EXPECT_EQ(ExtractDictionaryZipFile(destination, undotted, &info), 2);
  // Codes and variants from the archive name later paths: only safe ones
  // make a package.
  for (const std::string& directory :
       {std::string("dict.e/n_es_25"), std::string("dict.en_e.s_25"),
        std::string("dict._es_25"), std::string("dict.en_es_")}) {
    SCOPED_TRACE(directory);
    const std::string base = directory.substr(5);
    const std::string unsafe = WriteZip(
        dir + "/unsafe.zip",
        {{directory + "/merged_dict_" + base + "_both.bin", "b"}});
    info = ExtractedDictionaryInfo();
    EXPECT_EQ(ExtractDictionaryZipFile(destination, unsafe, &info), 2);
    EXPECT_EQ(info.path, "");
  }
  EXPECT_EQ(ExtractDictionaryZipFile(destination + "/none", good, &info), 10);
  EXPECT_EQ(ExtractDictionaryZipFile(destination, dir + "/none.zip", &info), 1);
  std::ofstream(dir + "/broken.zip") << "not a zip";
  EXPECT_EQ(ExtractDictionaryZipFile(destination, dir + "/broken.zip", &info),
            2);
}

TEST(ExtractDictionaryZipFileTest, DamagedEntryFailsAndLeavesTheInstalledFile) {
  // One byte apart: the second archive's deflate stream for the package file
  // ends early, which once installed a shorter file as success.
  const std::string destination = MakeTestDirectory("unzipped_damaged");
  const std::string testdata = LW_STASHBOX_TESTDATA;
  ExtractedDictionaryInfo info;
  ASSERT_EQ(ExtractDictionaryZipFile(destination,
                                     testdata + "/zip_good_both.zip", &info),
            0);
  const std::string file = info.path + "/merged_dict_de_en_25_both.bin";
  const std::string good = ReadAll(file);
  ASSERT_EQ(good.size(), 4800u);
  info = ExtractedDictionaryInfo();
  EXPECT_EQ(ExtractDictionaryZipFile(
                destination, testdata + "/zip_short_stream_both.zip", &info),
            2);
  EXPECT_EQ(ReadAll(file), good);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
