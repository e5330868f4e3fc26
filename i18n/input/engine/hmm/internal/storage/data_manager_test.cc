#include "i18n/input/engine/hmm/internal/storage/data_manager.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/barrier.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/install_data_params.pb.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::hmm::storage_testing::ChunkOfBytes;
using ::i18n_input::engine::hmm::data_model_testing::FileTestDataModel;
using ::i18n_input::engine::hmm::data_model_testing::kTestDataModelAlias;
using ::i18n_input::engine::hmm::data_model_testing::TestDataModel;
using ::i18n_input::engine::hmm::data_model_testing::TestDataModelBytes;
using ::i18n_input::engine::hmm::data_model_testing::WithNameHeader;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using ModelHandle = TaggedRefcountedPtr<DataModelInterface>;
using ModelHolder = refcount::reffed_ptr<ModelHandle>;

// The payload of a TestDataModel handle, or "<none>".
std::string PayloadOf(const ModelHandle* handle) {
  if (handle == nullptr) return "<none>";
  const auto* model = dynamic_cast<const TestDataModel*>(handle->get());
  return model == nullptr ? "<other>" : std::string(model->payload());
}

DataInfo MemoryData(absl::string_view payload) {
  return DataInfo(proto::AUTOMATIC_DATA_TYPE,
                  ChunkOfBytes(WithNameHeader("TestDataModel",
                                              TestDataModelBytes(payload))));
}

proto::DataInfo* AddEntry(proto::DataScheme* scheme, const std::string& id,
                          proto::DataLocationType location_type,
                          const std::string& location) {
  proto::DataInfo* entry = scheme->add_data_info();
  entry->set_data_id(id);
  entry->set_data_type(proto::SPECIFIED_TYPE_NAME);
  entry->set_type_name("TestDataModel");
  entry->set_location_type(location_type);
  entry->set_data_path(location);
  return entry;
}

TEST(DataInfoTest, ValidatesAndSaysWhy) {
  DataInfo unknown_name("NoSuchModel", "/data");
  DataInfo unknown_type(proto::UNKNOWN_DATA_TYPE, "/data");
  DataInfo unknown_creator(proto::WORD_ID_TABLE_DATA, "/data");
  unknown_creator.creator_type_name = "NoSuchCreator";
  DataInfo known_creator(proto::WORD_ID_TABLE_DATA, "/data");
  known_creator.creator_type_name = "GenericDataModelCreator";
  DataInfo path_and_memory(proto::WORD_ID_TABLE_DATA, "/data",
                           DataInfo::MEMORY_CHUNK_DATA);
  DataInfo path_and_fd(proto::WORD_ID_TABLE_DATA, "/data");
  path_and_fd.fd = 5;
  DataInfo bad_fd(proto::WORD_ID_TABLE_DATA, -2, 0, 10);
  struct Case {
    std::string description;
    DataInfo info;
    bool valid;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"path", DataInfo(kTestDataModelAlias, "/data"), true, {}},
      {"memory", MemoryData("x"), true, {}},
      {"descriptor", DataInfo(proto::WORD_ID_TABLE_DATA, 7, 0, 1), true, {}},
      {"registered creator", known_creator, true, {}},
      {"empty", DataInfo(), false, {"Invalid data type."}},
      {"unknown name", unknown_name, false,
       {"Invalid data type: NoSuchModel"}},
      {"unknown type", unknown_type, false, {"Invalid data type."}},
      {"unknown creator", unknown_creator, false,
       {"Invalid data model creator type: NoSuchCreator"}},
      {"path in memory", path_and_memory, false,
       {"File type must be either MMAP_FILE or NON_MMAP_FILE."}},
      {"path and fd", path_and_fd, false,
       {"Should not specify both file_path and fd."}},
      {"not mapped", DataInfo(proto::WORD_ID_TABLE_DATA, "/data",
                              DataInfo::NON_MMAP_FILE),
       false, {"NON_MMAP_FILE is only supported for server use."}},
      {"empty window", DataInfo(proto::WORD_ID_TABLE_DATA, 7, 0, 0), false,
       {"Invalid offset 0 or length 0"}},
      {"negative offset", DataInfo(proto::WORD_ID_TABLE_DATA, 7, -1, 4), false,
       {"Invalid offset -1 or length 4"}},
      {"negative fd", bad_fd, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    absl::CaptureLogSink sink;
    EXPECT_EQ(c.info.IsValid(), c.valid);
    EXPECT_EQ(sink.Messages(), c.log);
  }
}

TEST(DataManagerTest, SharesOneModelUntilItIsReplaced) {
  DataManager manager;
  ASSERT_TRUE(manager.EnrollData("lm", MemoryData("first")));
  ModelHolder first(manager.RefAndGetDataModel("lm"));
  ModelHolder again(manager.RefAndGetDataModel("lm"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(first->refcount(), 3);
  EXPECT_FALSE(first->IsObsolete());

  ASSERT_TRUE(manager.EnrollData("lm", MemoryData("second")));
  EXPECT_EQ(first->tag(), 1);
  EXPECT_EQ(first->refcount(), 2);
  EXPECT_EQ(PayloadOf(first.get()), "first");
  ModelHolder replaced(manager.RefAndGetDataModel("lm"));
  EXPECT_EQ(PayloadOf(replaced.get()), "second");
  EXPECT_EQ(replaced->tag(), 0);

  ASSERT_TRUE(manager.WithdrawData("lm"));
  EXPECT_EQ(replaced->tag(), 1);
  EXPECT_EQ(replaced->refcount(), 1);
  EXPECT_EQ(PayloadOf(replaced.get()), "second");
  EXPECT_FALSE(manager.IsDataEnrolled("lm"));
  EXPECT_EQ(manager.RefAndGetDataModel("lm"), nullptr);
}

TEST(DataManagerTest, ModelOutlivesTheManager) {
  auto manager = std::make_unique<DataManager>();
  ASSERT_TRUE(manager->EnrollData("lm", MemoryData("kept")));
  ModelHolder model(manager->RefAndGetDataModel("lm"));
  manager.reset();
  EXPECT_EQ(model->refcount(), 1);
  EXPECT_EQ(PayloadOf(model.get()), "kept");
}

TEST(DataManagerTest, FailedLoadIsNotCachedAndTriedAgain) {
  DataManager manager;
  ASSERT_TRUE(manager.EnrollData(
      "broken", DataInfo(proto::AUTOMATIC_DATA_TYPE,
                         ChunkOfBytes(WithNameHeader(
                             "TestDataModel", std::string("\x07\0\0\0", 4))))));
  const int attempts = TestDataModel::LoadAttempts();
  EXPECT_EQ(manager.RefAndGetDataModel("broken"), nullptr);
  EXPECT_EQ(manager.RefAndGetDataModel("broken"), nullptr);
  EXPECT_EQ(TestDataModel::LoadAttempts(), attempts + 2);
  EXPECT_EQ(manager.RefAndGetDataModel("not enrolled"), nullptr);
}

TEST(DataManagerTest, ConcurrentRequestsCreateOneModel) {
  DataManager manager;
  ASSERT_TRUE(manager.EnrollData("lm", MemoryData("shared")));
  constexpr int kThreads = 8;
  const int constructions = TestDataModel::Constructions();
  std::vector<ModelHolder> holders(kThreads);
  absl::Barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&manager, &holders, &start, i] {
      start.Block();
      holders[i].reset(manager.RefAndGetDataModel("lm"));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(TestDataModel::Constructions(), constructions + 1);
  for (const ModelHolder& holder : holders) {
    EXPECT_EQ(holder.get(), holders[0].get());
  }
  EXPECT_EQ(holders[0]->refcount(), kThreads + 1);
}

// Holders read the tag without the manager's lock.
TEST(DataManagerTest, HolderSeesTheTagTheManagerSets) {
  DataManager manager;
  ASSERT_TRUE(manager.EnrollData("lm", MemoryData("old")));
  ModelHolder model(manager.RefAndGetDataModel("lm"));
  ASSERT_NE(model, nullptr);
  std::thread holder([&model] {
    while (!model->IsObsolete()) std::this_thread::yield();
  });
  const bool replaced = manager.EnrollData("lm", MemoryData("new"));
  // Ends the holder's wait even when the test fails.
  if (!replaced) model->set_tag(ModelHandle::kObsolete);
  holder.join();
  EXPECT_TRUE(replaced);
  EXPECT_EQ(PayloadOf(model.get()), "old");
}

TEST(DataManagerTest, ResolvesTheClassByTypeNameOrHeader) {
  DataManager manager;
  DataInfo by_alias(proto::SPECIFIED_TYPE_NAME,
                    ChunkOfBytes(TestDataModelBytes("alias")));
  by_alias.type_name = kTestDataModelAlias;
  by_alias.load_option = "options";
  ASSERT_TRUE(manager.EnrollData("alias", by_alias));
  ModelHolder model(manager.RefAndGetDataModel("alias"));
  EXPECT_EQ(PayloadOf(model.get()), "alias");
  EXPECT_EQ(dynamic_cast<TestDataModel&>(*model->get()).load_option(),
            "options");

  // "rail" names no class.
  ASSERT_TRUE(manager.EnrollData(
      "rail", DataInfo(proto::RAIL_ZEVOZARA_DATA,
                       ChunkOfBytes(TestDataModelBytes("rail")))));
  EXPECT_EQ(manager.RefAndGetDataModel("rail"), nullptr);
}

TEST(DataManagerTest, TypedHolderRefusesAModelOfAnotherClass) {
  DataManager manager;
  ASSERT_TRUE(manager.EnrollData("lm", MemoryData("typed")));
  ReffedBasePtr<ModelHandle, TestDataModel> typed(
      manager.RefAndGetDataModel("lm"), "lm");
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->payload(), "typed");
  EXPECT_EQ(typed.handle()->refcount(), 2);

  absl::CaptureLogSink sink;
  ReffedBasePtr<ModelHandle, FileTestDataModel> wrong(
      manager.RefAndGetDataModel("lm"), "lm");
  EXPECT_EQ(wrong, nullptr);
  EXPECT_EQ(wrong.handle(), nullptr);
  EXPECT_EQ(typed.handle()->refcount(), 2);
  ASSERT_EQ(sink.Lines().size(), 1u);
  EXPECT_EQ(sink.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_THAT(sink.Lines()[0].message, HasSubstr("\"lm\""));
}

TEST(DataManagerTest, IteratorOptionsTakeBothFlags) {
  proto::DictionaryIteratorOptions options;
  options.set_allow_epsilon(false);
  options.set_allow_duplicate(true);
  const DictionaryIteratorOptions converted =
      DataManager::GetDictionaryIteratorOptions(options);
  EXPECT_FALSE(converted.allow_epsilon);
  EXPECT_TRUE(converted.allow_duplicate);
}

TEST(DataManagerTest, NoInstallerIsRegistered) {
  DataManager manager;
  proto::InstallDataParams params;
  absl::CaptureLogSink sink;
  EXPECT_FALSE(manager.InstallDataInStorage("\xff"));
  EXPECT_FALSE(manager.InstallDataInStorage(params.SerializeAsString()));
  params.set_installer_type_name("Copier");
  EXPECT_FALSE(manager.InstallDataInStorage(params.SerializeAsString()));
  EXPECT_THAT(sink.Messages(),
              ElementsAre("Unable to parse data params to install.",
                          "Data installer type is required.",
                          "The installer type name Copier is incorrect."));
}

TEST(DataManagerTest, WithdrawingAnUnknownIdFails) {
  DataManager manager;
  absl::CaptureLogSink sink;
  EXPECT_FALSE(manager.WithdrawData("nothing"));
  EXPECT_THAT(sink.Messages(),
              ElementsAre("Failed to find the data id: nothing"));
}

class DataManagerFileTest : public engine_testing::EngineTempDirTest {
 protected:
  bool IsOpen(int fd) const { return fcntl(fd, F_GETFD) != -1; }
};

TEST_F(DataManagerFileTest, MapsFilesAndFallsBackToClassesThatReadThem) {
  DataManager manager;
  const std::string path = WriteFile("model", TestDataModelBytes("mapped"));
  ASSERT_TRUE(manager.EnrollData("mapped", DataInfo("TestDataModel", path)));
  ModelHolder mapped(manager.RefAndGetDataModel("mapped"));
  EXPECT_EQ(PayloadOf(mapped.get()), "mapped");

  ASSERT_TRUE(manager.EnrollData("by file", DataInfo("FileTestDataModel", path)));
  ModelHolder by_file(manager.RefAndGetDataModel("by file"));
  ASSERT_NE(by_file, nullptr);
  EXPECT_EQ(dynamic_cast<FileTestDataModel&>(*by_file->get()).path(), path);

  ASSERT_TRUE(manager.EnrollData(
      "missing", DataInfo("TestDataModel", PathOf("missing"))));
  ASSERT_TRUE(manager.EnrollData(
      "missing header",
      DataInfo(proto::AUTOMATIC_DATA_TYPE, PathOf("missing"))));
  absl::CaptureLogSink sink;
  EXPECT_EQ(manager.RefAndGetDataModel("missing"), nullptr);
  EXPECT_THAT(sink.Messages(),
              testing::Contains("Reading file into memory chunk directly is "
                                "not supported on this platform"));
  sink.Clear();
  EXPECT_EQ(manager.RefAndGetDataModel("missing header"), nullptr);
  EXPECT_THAT(sink.Messages(),
              testing::Not(testing::Contains(HasSubstr("Reading file"))));
}

TEST_F(DataManagerFileTest, DescriptorDataIsADuplicateTheManagerOwns) {
  const std::string bytes =
      std::string(4096, '\0') + TestDataModelBytes("window");
  const int fd = open(WriteFile("pack", bytes).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int first_duplicate = -1;
  {
    DataManager manager;
    DataInfo info(proto::SPECIFIED_TYPE_NAME, fd, 4096,
                  static_cast<int>(bytes.size() - 4096));
    // Kept for descriptor data, so that the class is known.
    info.type_name = "TestDataModel";
    ASSERT_TRUE(manager.EnrollData("window", info));
    ASSERT_NE(manager.GetDataInfo("window"), nullptr);
    first_duplicate = manager.GetDataInfo("window")->fd;
    EXPECT_NE(first_duplicate, fd);
    ModelHolder model(manager.RefAndGetDataModel("window"));
    EXPECT_EQ(PayloadOf(model.get()), "window");

    // The old duplicate is closed only once the new one is stored, so the
    // new one cannot take its number.
    ASSERT_TRUE(manager.EnrollData("window", info));
    const int second_duplicate = manager.GetDataInfo("window")->fd;
    EXPECT_NE(second_duplicate, first_duplicate);
    EXPECT_FALSE(IsOpen(first_duplicate));
    EXPECT_TRUE(IsOpen(second_duplicate));
    EXPECT_TRUE(model->IsObsolete());
    EXPECT_EQ(PayloadOf(model.get()), "window");

    ASSERT_TRUE(manager.WithdrawData("window"));
    EXPECT_FALSE(IsOpen(second_duplicate));
    ASSERT_TRUE(manager.EnrollData("window", info));
    first_duplicate = manager.GetDataInfo("window")->fd;
  }
  EXPECT_FALSE(IsOpen(first_duplicate));
  EXPECT_TRUE(IsOpen(fd));
  close(fd);
}

TEST_F(DataManagerFileTest, FailedDuplicationEnrolsNothing) {
  const int fd = open(WriteFile("closed", "x").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(close(fd), 0);
  DataManager manager;
  absl::CaptureLogSink sink;
  EXPECT_FALSE(manager.EnrollData(
      "closed", DataInfo(proto::AUTOMATIC_DATA_TYPE, fd, 0, 1)));
  EXPECT_THAT(sink.Messages(), ElementsAre("Dup fd failed."));
  EXPECT_FALSE(manager.IsDataEnrolled("closed"));
}

TEST_F(DataManagerFileTest, EnrolsSchemeEntriesByLocation) {
  DataManager manager;
  proto::DataScheme scheme;
  scheme.set_base_directory(dir_);
  WriteFile("relative", TestDataModelBytes("relative"));
  AddEntry(&scheme, "absolute", proto::ABSOLUTE_PATH_LOCATION,
           WriteFile("absolute", TestDataModelBytes("absolute")));
  proto::DataInfo* relative =
      AddEntry(&scheme, "relative", proto::RELATIVE_PATH_LOCATION, "relative");
  relative->mutable_load_option()->set_token_category(3);
  relative->set_creator_type_name("GenericDataModelCreator");
  AddEntry(&scheme, "memory file", proto::MEMORY_FILE_LOCATION, "x");
  AddEntry(&scheme, "built in", proto::SYMBOL_NAME_LOCATION, "lw_test_blob");
  AddEntry(&scheme, "no symbol", proto::SYMBOL_NAME_LOCATION, "nosuch");
  AddEntry(&scheme, "bad type", proto::ABSOLUTE_PATH_LOCATION, "/x")
      ->set_type_name("NoSuchModel");

  absl::CaptureLogSink sink;
  EXPECT_FALSE(manager.EnrollDataScheme(scheme.SerializeAsString()));
  EXPECT_THAT(
      sink.Messages(),
      ElementsAre("Unsupported data location type: 4",
                  "Unable to load build-in data at: nosuch with bundle "
                  "library file: ''.",
                  "Invalid data type: NoSuchModel"));
  for (const char* id : {"absolute", "relative", "built in"}) {
    SCOPED_TRACE(id);
    ModelHolder model(manager.RefAndGetDataModel(id));
    EXPECT_EQ(PayloadOf(model.get()),
              std::string(id) == "built in" ? "binary blob" : id);
  }
  ASSERT_NE(manager.GetDataInfo("relative"), nullptr);
  EXPECT_EQ(manager.GetDataInfo("relative")->data_path, dir_ + "/relative");
  EXPECT_EQ(manager.GetDataInfo("relative")->creator_type_name,
            "GenericDataModelCreator");
  EXPECT_EQ(manager.GetDataInfo("relative")->load_option,
            relative->load_option().SerializeAsString());
  EXPECT_EQ(manager.GetDataInfo("absolute")->creator_type_name, "");
  EXPECT_FALSE(manager.IsDataEnrolled("memory file"));
  EXPECT_FALSE(manager.IsDataEnrolled("no symbol"));

  sink.Clear();
  EXPECT_FALSE(manager.WithdrawDataScheme(scheme.SerializeAsString()));
  EXPECT_FALSE(manager.IsDataEnrolled("absolute"));
  EXPECT_FALSE(manager.IsDataEnrolled("built in"));
  EXPECT_THAT(sink.Messages(),
              ElementsAre("Failed to find the data id: memory file",
                          "Failed to find the data id: no symbol",
                          "Failed to find the data id: bad type"));
}

TEST(DataManagerSchemeTest, RefusesOtherVersionsAndUnparsableBytes) {
  DataManager manager;
  proto::DataScheme scheme;
  AddEntry(&scheme, "built in", proto::SYMBOL_NAME_LOCATION, "lw_test_blob");
  scheme.set_format_version(3);
  absl::CaptureLogSink sink;
  EXPECT_FALSE(manager.EnrollDataScheme(scheme.SerializeAsString()));
  EXPECT_FALSE(manager.IsDataEnrolled("built in"));
  EXPECT_FALSE(manager.EnrollDataScheme("\xff"));
  EXPECT_FALSE(manager.WithdrawDataScheme("\xff"));
  EXPECT_THAT(sink.Messages(),
              ElementsAre("The format version of the model(3) is "
                          "incompatible with the hmm engine(2).",
                          "Unable to parse data scheme.",
                          "Unable to parse data scheme."));

  scheme.set_format_version(2);
  EXPECT_TRUE(manager.EnrollDataScheme(scheme.SerializeAsString()));
  scheme.clear_format_version();
  EXPECT_TRUE(manager.EnrollDataScheme(scheme.SerializeAsString()));
  EXPECT_TRUE(manager.IsDataEnrolled("built in"));
}

// The caller vouches for the scheme it enrols: absolute paths and the
// scheme's base directory stand, but a relative path stays inside that
// base and needs one (never a path from the root).
TEST(DataManagerSchemeTest, RelativePathsStayInsideTheBaseDirectory) {
  const struct {
    const char* base;
    const char* path;
    const char* enrolled;  // null: refused with `error`
    const char* error;
  } cases[] = {
      {"/models", "model", "/models/model", nullptr},
      {"/models/", "sub/./../model", "/models/sub/./../model", nullptr},
      {"", "model", nullptr,
       "The data path \"model\" is relative, but the scheme has no base "
       "directory."},
      {"/models", "../model", nullptr,
       "The data path \"../model\" leaves the model directory."},
      {"/models", "/etc/model", nullptr,
       "The data path \"/etc/model\" leaves the model directory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    proto::DataScheme scheme;
    scheme.set_base_directory(c.base);
    AddEntry(&scheme, "relative", proto::RELATIVE_PATH_LOCATION, c.path);
    AddEntry(&scheme, "absolute", proto::ABSOLUTE_PATH_LOCATION, "/abs/model");
    DataManager manager;
    absl::CaptureLogSink sink;
    EXPECT_EQ(manager.EnrollDataScheme(scheme.SerializeAsString()),
              c.enrolled != nullptr);
    if (c.enrolled != nullptr) {
      ASSERT_TRUE(manager.IsDataEnrolled("relative"));
      EXPECT_EQ(manager.GetDataInfo("relative")->data_path, c.enrolled);
    } else {
      EXPECT_FALSE(manager.IsDataEnrolled("relative"));
      EXPECT_THAT(sink.Messages(), ElementsAre(c.error));
    }
    ASSERT_TRUE(manager.IsDataEnrolled("absolute"));
    EXPECT_EQ(manager.GetDataInfo("absolute")->data_path, "/abs/model");
  }
}

TEST(DataManagerSchemeTest, BuiltInDataOfALibraryStaysLoadedWithItsModel) {
  proto::DataScheme scheme;
  scheme.set_bundle_library_path(LW_TEST_BLOB_MODULE);
  AddEntry(&scheme, "module", proto::SYMBOL_NAME_LOCATION, "lw_test_blob");
  {
    // A library the program has not loaded is never loaded for a scheme.
    DataManager manager;
    absl::CaptureLogSink sink;
    ASSERT_TRUE(manager.EnrollDataScheme(scheme.SerializeAsString()));
    EXPECT_THAT(sink.Messages(),
                Contains(StartsWith(absl::StrCat("Error when loading ",
                                                 LW_TEST_BLOB_MODULE, ": "))));
    ModelHolder fallback(manager.RefAndGetDataModel("module"));
    EXPECT_EQ(PayloadOf(fallback.get()), "binary blob");
  }
  // The program loads its bundle library; the model keeps it loaded after
  // the program and the manager have let go of it.
  void* const program_handle = dlopen(LW_TEST_BLOB_MODULE, RTLD_NOW);
  ASSERT_NE(program_handle, nullptr) << dlerror();
  auto manager = std::make_unique<DataManager>();
  ASSERT_TRUE(manager->EnrollDataScheme(scheme.SerializeAsString()));
  ModelHolder model(manager->RefAndGetDataModel("module"));
  manager.reset();
  dlclose(program_handle);
  EXPECT_EQ(PayloadOf(model.get()), "module blob");

  // A library that does not load leaves the program's own images.
  DataManager other;
  scheme.set_bundle_library_path("/no/such/library.so");
  absl::CaptureLogSink sink;
  ASSERT_TRUE(other.EnrollDataScheme(scheme.SerializeAsString()));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_THAT(sink.Messages()[0],
              StartsWith("Error when loading /no/such/library.so: "));
  ModelHolder fallback(other.RefAndGetDataModel("module"));
  EXPECT_EQ(PayloadOf(fallback.get()), "binary blob");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
