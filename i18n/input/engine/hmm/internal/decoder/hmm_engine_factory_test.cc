#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/learning_testing.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_accessor.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_testing.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> ErrorsAndWarnings(const absl::CaptureLogSink& sink) {
  std::vector<std::string> messages;
  for (const absl::CaptureLogSink::Line& line : sink.Lines()) {
    if (line.severity >= absl::LogSeverity::kWarning) {
      messages.push_back(line.message);
    }
  }
  return messages;
}

proto::DataInfo TestModelEntry(const std::string& id,
                               proto::DataLocationType location,
                               const std::string& path) {
  proto::DataInfo entry;
  entry.set_data_id(id);
  entry.set_data_type(proto::SPECIFIED_TYPE_NAME);
  entry.set_type_name("TestDataModel");
  entry.set_location_type(location);
  entry.set_data_path(path);
  return entry;
}

std::string SettingSchemeWithVersion(const std::string& engine_id,
                                     const std::string& version) {
  proto::SettingScheme scheme;
  if (!engine_id.empty()) scheme.set_engine_id(engine_id);
  // Enrolled under the plain engine id too, not only the versioned one.
  scheme.mutable_version_setting()->set_accessor_version(version);
  scheme.mutable_version_setting()->set_flag_2(true);
  return scheme.SerializeAsString();
}

TEST(SchemeUtilsTest, FormatNamesAreExactTableEntries) {
  const std::vector<std::pair<std::string, SchemeFileFormat>> cases = {
      {"binary", BINARY_SCHEME_FILE},
      {"BINARY_SCHEME_FILE", BINARY_SCHEME_FILE},
      {"text", TEXTPB_SCHEME_FILE},
      {"TEXTPB_SCHEME_FILE", TEXTPB_SCHEME_FILE},
      {"auto", AUTOMATIC_SCHEME_FILE},
      {"", AUTOMATIC_SCHEME_FILE},
      {"bin", AUTOMATIC_SCHEME_FILE},
      {"Binary", AUTOMATIC_SCHEME_FILE},
  };
  for (const auto& [name, format] : cases) {
    EXPECT_EQ(SchemeFileFormatFromString(name), format) << name;
  }
}

TEST(SchemeUtilsTest, FileNameDecidesTheFormatOnlyWhenNoneIsGiven) {
  proto::DataScheme written;
  written.set_format_version(DataManager::kFormatVersion);
  *written.add_data_info() =
      TestModelEntry("id", proto::ABSOLUTE_PATH_LOCATION, "/x");
  const std::string binary = written.SerializeAsString();
  struct Case {
    std::string name;
    SchemeFileFormat format;
    bool parsed;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"data_scheme.jpg", AUTOMATIC_SCHEME_FILE, true, ""},
      {"scheme.bin", AUTOMATIC_SCHEME_FILE, true, ""},
      {"scheme.textpb", AUTOMATIC_SCHEME_FILE, false,
       "Text format is not supported."},
      {"scheme.txt", AUTOMATIC_SCHEME_FILE, false,
       "Text format is not supported."},
      {"scheme.pb", AUTOMATIC_SCHEME_FILE, false,
       "Unknown scheme file format for: scheme.pb"},
      {"scheme", AUTOMATIC_SCHEME_FILE, false,
       "Unknown scheme file format for: scheme"},
      {"bin", AUTOMATIC_SCHEME_FILE, false,
       "Unknown scheme file format for: bin"},
      {"scheme.JPG", AUTOMATIC_SCHEME_FILE, false,
       "Unknown scheme file format for: scheme.JPG"},
      // A given format wins over the suffix.
      {"scheme.txt", BINARY_SCHEME_FILE, true, ""},
      {"scheme.jpg", TEXTPB_SCHEME_FILE, false,
       "Text format is not supported."},
  };
  for (const Case& c : cases) {
    absl::CaptureLogSink sink;
    proto::DataScheme scheme;
    EXPECT_EQ(GetDataScheme(c.name, binary, c.format, &scheme), c.parsed)
        << c.name;
    if (c.parsed) {
      EXPECT_EQ(scheme.data_info_size(), 1) << c.name;
      EXPECT_THAT(ErrorsAndWarnings(sink), IsEmpty()) << c.name;
    } else {
      EXPECT_THAT(ErrorsAndWarnings(sink), ElementsAre(c.error)) << c.name;
    }
  }
}

TEST(SchemeUtilsTest, RefusedSchemesEnrolNothing) {
  HmmEngineFactory factory;
  proto::DataScheme scheme;
  *scheme.add_data_info() =
      TestModelEntry("id", proto::ABSOLUTE_PATH_LOCATION, "/x");
  const std::string bytes = scheme.SerializeAsString();

  absl::CaptureLogSink sink;
  EXPECT_FALSE(
      EnrollDataSchemeFromBuffer("s.textpb", bytes, AUTOMATIC_SCHEME_FILE,
                                 &factory));
  EXPECT_FALSE(EnrollDataSchemeFromBuffer("s.jpg", "\xff\xff",
                                          AUTOMATIC_SCHEME_FILE, &factory));
  EXPECT_FALSE(EnrollSettingSchemeFromBuffer(
      "s.jpg", "\xff\xff", AUTOMATIC_SCHEME_FILE, "E", "u", &factory));
  EXPECT_FALSE(EnrollSettingSchemeFromBuffer(
      "s.txt", SettingSchemeWithVersion("E", "1.0"), AUTOMATIC_SCHEME_FILE,
      "E", "u", &factory));
  EXPECT_THAT(ErrorsAndWarnings(sink),
              ElementsAre("Text format is not supported.",
                          "Failed to parse binary data scheme file: s.jpg",
                          "Failed to parse binary setting scheme file: s.jpg",
                          "Text format is not supported."));
  EXPECT_FALSE(factory.GetDataManager()->IsDataEnrolled("id"));
  EXPECT_FALSE(factory.GetSettingManager()->IsSettingEnrolled(
      "E", "u", proto::VERSION_SETTING));
}

TEST(SchemeUtilsTest, EngineIdComesFromTheCallerElseFromTheScheme) {
  HmmEngineFactory factory;
  SettingManager* const settings = factory.GetSettingManager();
  EXPECT_TRUE(EnrollSettingSchemeFromBuffer(
      "s.bin", SettingSchemeWithVersion("Scheme", "1.0"),
      AUTOMATIC_SCHEME_FILE, "Caller", "u", &factory));
  EXPECT_TRUE(settings->IsSettingEnrolled("Caller", "u", proto::VERSION_SETTING));
  EXPECT_FALSE(
      settings->IsSettingEnrolled("Scheme", "u", proto::VERSION_SETTING));

  EXPECT_TRUE(EnrollSettingSchemeFromBuffer(
      "s.bin", SettingSchemeWithVersion("Scheme", "1.0"),
      AUTOMATIC_SCHEME_FILE, "", "u", &factory));
  EXPECT_TRUE(settings->IsSettingEnrolled("Scheme", "u", proto::VERSION_SETTING));

  absl::CaptureLogSink sink;
  EXPECT_FALSE(EnrollSettingSchemeFromBuffer(
      "s.bin", SettingSchemeWithVersion("", "1.0"), AUTOMATIC_SCHEME_FILE, "",
      "v", &factory));
  EXPECT_THAT(ErrorsAndWarnings(sink), ElementsAre("Engine id not specified."));
  EXPECT_FALSE(settings->IsSettingEnrolled("", "v", proto::VERSION_SETTING));
}

class SchemeFileTest : public engine_testing::EngineTempDirTest {};

// Every location of a scheme that a caller enrols with its directory (the
// package's) becomes an absolute path inside that directory, whatever base
// the scheme names; one that would leave it refuses the scheme whole.
// Without a directory the caller vouches for the scheme: its absolute
// paths and its own base directory are taken, but a relative path still
// stays inside that base, and without one it is refused.
TEST_F(SchemeFileTest, LocationsStayInsideTheDirectoryTheCallerGives) {
  constexpr auto kRelative = proto::RELATIVE_PATH_LOCATION;
  constexpr auto kEngineRelative =
      proto::QUILLONDATA_HMM_ENGINE_RELATIVE_PATH_LOCATION;
  constexpr auto kAbsolute = proto::ABSOLUTE_PATH_LOCATION;
  const struct {
    const char* caller_base;
    const char* scheme_base;
    proto::DataLocationType location;
    const char* path;
    // The path enrolled, or the error of a refused scheme.
    const char* enrolled;
    const char* error;
  } cases[] = {
      {"/base/", "", kRelative, "model", "/base/model", nullptr},
      {"/base", "", kRelative, "sub/../model", "/base/sub/../model", nullptr},
      {"/base", "", kEngineRelative, "sub/other", "/base/sub/other", nullptr},
      {"/base", "/elsewhere", kRelative, "model", "/base/model", nullptr},
      {"/base", "", kAbsolute, "/abs/path", nullptr,
       "\"/abs/path\" leaves the model directory"},
      {"/base", "/", kAbsolute, "/base/model", nullptr,
       "\"/base/model\" leaves the model directory"},
      {"/base", "", kRelative, "/abs/path", nullptr,
       "\"/abs/path\" leaves the model directory"},
      {"/base", "", kRelative, "../x", nullptr,
       "\"../x\" leaves the model directory"},
      {"/base", "", kRelative, "a/./../../x", nullptr,
       "\"a/./../../x\" leaves the model directory"},
      {"/base", "", kEngineRelative, "sub/../../x", nullptr,
       "\"sub/../../x\" leaves the model directory"},
      {"", "", kAbsolute, "/abs/path", "/abs/path", nullptr},
      {"", "", kAbsolute, "/abs/../model", "/abs/../model", nullptr},
      {"", "/scheme", kRelative, "model", "/scheme/model", nullptr},
      {"", "/scheme", kRelative, "a/../model", "/scheme/a/../model", nullptr},
      {"", "", kRelative, "model", nullptr,
       "\"model\" is relative, but the scheme has no base directory"},
      {"", "/scheme", kRelative, "../x", nullptr,
       "\"../x\" leaves the model directory"},
      {"", "/scheme", kRelative, "a/../../x", nullptr,
       "\"a/../../x\" leaves the model directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(absl::StrCat("base \"", c.caller_base, "\", scheme base \"",
                              c.scheme_base, "\", ", c.path));
    proto::DataScheme scheme;
    if (*c.scheme_base != '\0') scheme.set_base_directory(c.scheme_base);
    *scheme.add_data_info() = TestModelEntry("entry", c.location, c.path);
    const bool caller_base = *c.caller_base != '\0';
    // With a directory, a good entry beside it: a refused scheme enrols
    // nothing.
    if (caller_base) {
      *scheme.add_data_info() = TestModelEntry("other", kRelative, "other");
    }
    const std::string path =
        WriteFile("data_scheme.jpg", scheme.SerializeAsString());
    HmmEngineFactory factory;
    DataManager* const manager = factory.GetDataManager();
    absl::CaptureLogSink sink;
    const bool enrolled = EnrollDataSchemeFromFile(
        path, AUTOMATIC_SCHEME_FILE, c.caller_base, &factory);
    if (c.enrolled != nullptr) {
      EXPECT_TRUE(enrolled);
      ASSERT_NE(manager->GetDataInfo("entry"), nullptr);
      EXPECT_EQ(manager->GetDataInfo("entry")->data_path, c.enrolled);
      EXPECT_THAT(ErrorsAndWarnings(sink), IsEmpty());
    } else {
      EXPECT_FALSE(enrolled);
      EXPECT_FALSE(manager->IsDataEnrolled("entry"));
      EXPECT_THAT(ErrorsAndWarnings(sink), Contains(HasSubstr(c.error)));
    }
    EXPECT_EQ(manager->IsDataEnrolled("other"),
              caller_base && c.enrolled != nullptr);
  }
}

TEST_F(SchemeFileTest, MissingDataSchemeWarnsMissingSettingSchemeFails) {
  HmmEngineFactory factory;
  absl::CaptureLogSink sink;
  EXPECT_TRUE(EnrollDataSchemeFromFile(PathOf("none.jpg"),
                                       AUTOMATIC_SCHEME_FILE, dir_, &factory));
  EXPECT_FALSE(EnrollSettingSchemeFromFile(
      PathOf("none.jpg"), AUTOMATIC_SCHEME_FILE, "E", "u", &factory));
  const std::vector<absl::CaptureLogSink::Line> lines = sink.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kWarning);
  EXPECT_EQ(lines[0].message, "Unable to load " + PathOf("none.jpg"));
  EXPECT_EQ(lines[1].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[1].message, "Unable to load " + PathOf("none.jpg"));
}

TEST_F(SchemeFileTest, SettingSchemeFileEnrolsUnderTheGivenIds) {
  HmmEngineFactory factory;
  const std::string path = WriteFile("setting_scheme.jpg",
                                     SettingSchemeWithVersion("", "1.3"));
  ASSERT_TRUE(EnrollSettingSchemeFromFile(path, AUTOMATIC_SCHEME_FILE, "E",
                                          "u", &factory));
  EXPECT_TRUE(factory.GetSettingManager()->IsSettingEnrolled(
      "E", "u", proto::VERSION_SETTING));
}

class UserDictionaryMigrationTest : public engine_testing::EngineTempDirTest {
 protected:
  // Enrols a user dictionary file of the version under "user" and a data
  // model that is no user dictionary under "other".
  void EnrolData(uint32_t major_version, uint32_t minor_version) {
    user_dictionary_testing::FileContents contents;
    contents.major_version = major_version;
    contents.minor_version = minor_version;
    const std::string bytes = user_dictionary_testing::UserDictionaryFile(
        "DoubleTrieUserDictionary", contents);
    ASSERT_FALSE(bytes.empty());
    proto::DataScheme scheme;
    proto::DataInfo* const user = scheme.add_data_info();
    user->set_data_id("user");
    user->set_data_type(proto::USER_DICTIONARY_DATA);
    user->set_location_type(proto::RELATIVE_PATH_LOCATION);
    user->set_data_path("user.dic");
    *scheme.add_data_info() = TestModelEntry(
        "other", proto::RELATIVE_PATH_LOCATION, "other.model");
    WriteFile("user.dic", bytes);
    WriteFile("other.model", data_model_testing::TestDataModelBytes("other"));
    const std::string path =
        WriteFile("data_scheme.jpg", scheme.SerializeAsString());
    ASSERT_TRUE(
        EnrollDataSchemeFromFile(path, AUTOMATIC_SCHEME_FILE, dir_, &factory_));
  }
  void EnrolVersionSetting(const std::string& scheme) {
    ASSERT_TRUE(EnrollSettingSchemeFromBuffer("s.jpg", scheme,
                                              AUTOMATIC_SCHEME_FILE, "E", "u",
                                              &factory_));
  }

  HmmEngineFactory factory_;
};

TEST_F(UserDictionaryMigrationTest, MigratesOnlyBetweenTwoKnownVersions) {
  EnrolData(1, 2);
  EXPECT_FALSE(factory_.ShouldMigrateUserDictionary("E", "u", "user"))
      << "no version setting";
  EnrolVersionSetting(SettingSchemeWithVersion("", "1.2"));
  EXPECT_FALSE(factory_.ShouldMigrateUserDictionary("E", "u", "user"));
  EnrolVersionSetting(SettingSchemeWithVersion("", "1.3"));
  EXPECT_TRUE(factory_.ShouldMigrateUserDictionary("E", "u", "user"));
  EXPECT_FALSE(factory_.ShouldMigrateUserDictionary("E", "u", "missing"));
  EnrolVersionSetting(SettingSchemeWithVersion("", ""));
  EXPECT_FALSE(factory_.ShouldMigrateUserDictionary("E", "u", "user"))
      << "no default version";
}

TEST_F(UserDictionaryMigrationTest, ModelThatIsNoUserDictionaryHasNoVersion) {
  EnrolData(1, 2);
  EnrolVersionSetting(SettingSchemeWithVersion("", "1.3"));
  absl::CaptureLogSink sink;
  EXPECT_FALSE(factory_.ShouldMigrateUserDictionary("E", "u", "other"));
  EXPECT_THAT(ErrorsAndWarnings(sink), Contains(HasSubstr("\"other\"")));
}

TEST_F(UserDictionaryMigrationTest, UnparsableVersionSettingIsNoVersion) {
  EnrolData(1, 2);
  ASSERT_TRUE(factory_.GetSettingManager()->EnrollSetting(
      "E", "u", proto::VERSION_SETTING, "\xff\xff"));
  absl::CaptureLogSink sink;
  EXPECT_FALSE(factory_.ShouldMigrateUserDictionary("E", "u", "user"));
  EXPECT_THAT(ErrorsAndWarnings(sink),
              ElementsAre("Failed to parse version setting for accessor: E"));
}

// "tokens=value#count" of every entry of full tokens the accessor exports,
// as a migration copies them.
std::vector<std::string> ExportedEntries(
    const MutableDictionaryAccessor& accessor) {
  std::vector<MutableDictionaryEntry> entries;
  EXPECT_TRUE(accessor.Export(MutableDictionaryAccessor::kExportFullTokensOnly,
                              &entries));
  std::vector<std::string> described;
  for (const MutableDictionaryEntry& entry : entries) {
    std::string tokens;
    for (const std::string& token : entry.source_tokens) tokens += token;
    described.push_back(tokens + "=" + entry.value + "#" +
                        std::to_string(entry.count));
  }
  return described;
}

class DictionaryMigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        learning_testing::EnrollLearningData(factory_.GetDataManager()));
  }
  void EnrolVersion(const std::string& version) {
    ASSERT_TRUE(factory_.GetSettingManager()->EnrollSettingScheme(
        "E", "u",
        learning_testing::LearningSettingScheme(nullptr, version)
            .SerializeAsString()));
  }
  void EnrolUserDictionary(const std::string& data_id,
                           const std::string& file) {
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(factory_.GetDataManager()->EnrollData(
        data_id, DataInfo(proto::AUTOMATIC_DATA_TYPE,
                          engine_testing::ChunkOfBytes(
                              data_model_testing::WithNameHeader(
                                  DoubleTrieUserDictionary::kClassName,
                                  file)))));
  }
  std::string VersionOf(const std::string& data_id) {
    const ReffedBasePtr<TaggedRefcountedPtr<DataModelInterface>,
                        UserDictionary>
        dictionary(factory_.GetDataManager()->RefAndGetDataModel(data_id),
                   data_id);
    return dictionary == nullptr ? "none" : dictionary->GetVersion();
  }

  HmmEngineFactory factory_;
};

TEST_F(DictionaryMigrationTest, CopiesEveryEntryIntoTheSettingsVersion) {
  EnrolVersion("2.0");
  user_dictionary_testing::FileContents old_file;
  old_file.major_version = 2;
  old_file.minor_version = 0;
  EnrolUserDictionary("user", user_dictionary_testing::UserDictionaryFile(
                                  DoubleTrieUserDictionary::kClassName,
                                  old_file));
  {
    const auto accessor = factory_.CreateDictionaryAccessor("E", "u", "user");
    ASSERT_TRUE(accessor->InsertOrUpdate({"ma"}, learning_testing::kMother, 3,
                                         true));
    ASSERT_TRUE(accessor->InsertOrUpdate({"ba"}, learning_testing::kFather, 2,
                                         false));
  }
  const std::vector<std::string> before =
      ExportedEntries(*factory_.CreateDictionaryAccessor("E", "u", "user"));
  ASSERT_EQ(before.size(), 2u);

  EnrolVersion("3.1");
  ASSERT_TRUE(factory_.ShouldMigrateUserDictionary("E", "u", "user"));
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  ASSERT_TRUE(factory_.MigrateUserDictionary("E", "u", "user", &persister));
  EnrolUserDictionary(
      "migrated", std::string(static_cast<const char*>(
                                  chunk.GetConstBasePointer()),
                              chunk.GetSize()));
  EXPECT_EQ(VersionOf("user"), "2.0");
  EXPECT_EQ(VersionOf("migrated"), "3.1");
  EXPECT_THAT(
      ExportedEntries(*factory_.CreateDictionaryAccessor("E", "u", "migrated")),
      ::testing::UnorderedElementsAreArray(before));
  EXPECT_FALSE(factory_.ShouldMigrateUserDictionary("E", "u", "migrated"));
}

TEST_F(DictionaryMigrationTest, UnreadableSourceWritesNothing) {
  EnrolVersion("3.1");
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  absl::CaptureLogSink sink;
  EXPECT_FALSE(factory_.MigrateUserDictionary("E", "u", "missing", &persister));
  EXPECT_THAT(ErrorsAndWarnings(sink),
              Contains("Failed to export entries from source dictionary."));
  EXPECT_EQ(chunk.GetSize(), 0u);
}

TEST_F(DictionaryMigrationTest, NewDictionaryTakesTheSettingsVersion) {
  EnrolVersion("3.1");
  const auto accessor = factory_.CreateDictionaryAccessor("E", "u");
  ASSERT_TRUE(
      accessor->InsertOrUpdate({"ma"}, learning_testing::kMother, 1, true));
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  ASSERT_TRUE(accessor->Persist(&persister));
  EnrolUserDictionary("new", std::string(static_cast<const char*>(
                                             chunk.GetConstBasePointer()),
                                         chunk.GetSize()));
  EXPECT_EQ(VersionOf("new"), "3.1");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
