#include "nlp/kelp/components/common/mobile/in_memory_model.h"

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/synchronization/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/data_store.pb.h"
#include "nlp/kelp/components/common/mobile/in_memory_model_data.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/common/mobile/writer/memory_image_writer.h"

namespace nlp_kelp::mobile {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

void AddInput(TaskSpec* spec, const std::string& name,
              const std::vector<std::string>& files) {
  TaskInput* input = spec->add_input();
  input->set_name(name);
  for (const std::string& file : files) input->add_part()->set_file_name(file);
}

void AddParameter(TaskSpec* spec, const std::string& name,
                  const std::string& value) {
  TaskSpec::Parameter* parameter = spec->add_parameter();
  parameter->set_name(name);
  parameter->set_value(value);
}

// A reordering model: its network and tag map, and one parameter.
std::string ReorderingModel() {
  TaskSpec spec;
  AddInput(&spec, "network", {"net.pb"});
  AddInput(&spec, "tag-map", {"tags.txt"});
  AddParameter(&spec, "language", "de");
  return writer::WriteInMemoryModel(
      spec, {{"net.pb", "network bytes"}, {"tags.txt", "1\nNN 3\n"}});
}

std::string Text(const DataBlobView& view) {
  return std::string(static_cast<const char*>(view.data()), view.size());
}

TEST(InMemoryModelDataTest, ReadsTheTaskSpecification) {
  const std::string model = ReorderingModel();
  InMemoryModelData data(model);
  TaskSpec spec;
  ASSERT_TRUE(data.GetTaskSpec(&spec));
  EXPECT_EQ(spec.input_size(), 2);
  EXPECT_EQ(Text(data.GetBytesForInputFile("tags.txt")), "1\nNN 3\n");

  // An empty entry is an empty specification.
  const std::string empty = writer::WriteDataStore({{"TASK-SPEC-#@", ""}});
  EXPECT_TRUE(InMemoryModelData(empty).GetTaskSpec(&spec));
  EXPECT_EQ(spec.input_size(), 0);
}

TEST(InMemoryModelDataTest, ReportsMissingAndBrokenSpecifications) {
  TaskSpec spec;
  {
    const std::string model = writer::WriteDataStore({{"net.pb", "x"}});
    absl::CaptureLogSink capture;
    EXPECT_FALSE(InMemoryModelData(model).GetTaskSpec(&spec));
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Unknown key: TASK-SPEC-#@; will return empty "
                            "data chunk",
                            "Can't find data blob for TaskSpec, i.e., entry "
                            "TASK-SPEC-#@"));
  }
  {
    memory_image::DataStoreProto store;
    (*store.mutable_entries())["TASK-SPEC-#@"].set_inline_bytes("");
    const std::string model = writer::WriteMemoryImage(
        MemoryImageHeader(), writer::SerializeDeterministically(store), {});
    absl::CaptureLogSink capture;
    EXPECT_FALSE(InMemoryModelData(model).GetTaskSpec(&spec));
    EXPECT_THAT(capture.Messages(),
                ElementsAre("DataStoreEntryBytes with no blob_index; will "
                            "return empty data chunk.",
                            "Can't find data blob for TaskSpec, i.e., entry "
                            "TASK-SPEC-#@"));
  }
  {
    // A parameter without its required name.
    const std::string model =
        writer::WriteDataStore({{"TASK-SPEC-#@", std::string("\x1b\x2a\x00\x1c", 4)}});
    absl::CaptureLogSink capture;
    EXPECT_FALSE(InMemoryModelData(model).GetTaskSpec(&spec));
    EXPECT_THAT(capture.Messages(), ElementsAre("Error parsing TaskSpec"));
  }
}

TEST(FillTaskContextFromSpecTest, SetsSinglePartInputsAndParameters) {
  TaskSpec spec;
  AddInput(&spec, "none", {});
  AddInput(&spec, "network", {"net.pb"});
  AddParameter(&spec, "a", "1");
  AddParameter(&spec, "a", "2");
  TaskContext context;
  EXPECT_TRUE(FillTaskContextFromSpec(&context, spec));
  EXPECT_EQ(context.GetInputPath("network"), "net.pb");
  EXPECT_EQ(context.GetInputPath("none"), "");
  EXPECT_EQ(context.Get("a", ""), "2");
  EXPECT_FALSE(FillTaskContextFromSpec(nullptr, spec));

  AddInput(&spec, "pair", {"x", "y"});
  TaskContext partial;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(FillTaskContextFromSpec(&partial, spec));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Unsupported: TaskInput pair has 2 > 1 files"));
  EXPECT_EQ(partial.GetInputPath("network"), "net.pb");
  EXPECT_EQ(partial.Get("a", "unset"), "unset");
}

const std::string& KeyName() { return GetParameterNameForModelKey(); }

TEST(ScopedInMemoryModelTest, ServesInputsByName) {
  const std::string model = ReorderingModel();
  ScopedInMemoryModel scope("sort-reordering", model);
  EXPECT_EQ(scope.Get(KeyName(), ""), "sort-reordering");
  EXPECT_EQ(scope.Get("language", ""), "de");
  const DataBlobView network = GetBytesForInput(&scope, "network");
  EXPECT_EQ(Text(network), "network bytes");
  EXPECT_GE(static_cast<const char*>(network.data()), model.data());
  EXPECT_LT(static_cast<const char*>(network.data()),
            model.data() + model.size());

  absl::CaptureLogSink capture;
  EXPECT_EQ(GetBytesForInput(&scope, "pos-network").data(), nullptr);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("No file name for TaskInput pos-network"));
}

TEST(ScopedInMemoryModelTest, NumbersKeysAndReusesFreedOnes) {
  const std::string model = ReorderingModel();
  auto first = std::make_unique<ScopedInMemoryModel>("sort-reordering", model);
  auto second = std::make_unique<ScopedInMemoryModel>("sort-reordering", model);
  auto third = std::make_unique<ScopedInMemoryModel>("sort-reordering", model);
  EXPECT_EQ(first->Get(KeyName(), ""), "sort-reordering");
  EXPECT_EQ(second->Get(KeyName(), ""), "sort-reordering_1");
  EXPECT_EQ(third->Get(KeyName(), ""), "sort-reordering_2");
  second.reset();
  ScopedInMemoryModel fourth("sort-reordering", model);
  EXPECT_EQ(fourth.Get(KeyName(), ""), "sort-reordering_1");

  // A context pointing at a key that is gone.
  TaskContext stale;
  stale.SetInputPath("network", "net.pb");
  stale.SetParameter(KeyName(), "sort-reordering_9");
  absl::CaptureLogSink capture;
  EXPECT_EQ(GetBytesForInput(&stale, "network").data(), nullptr);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("No model registered under key sort-reordering_9; "
                          "most likely, this is an internal error"));
}

TEST(ScopedInMemoryModelTest, OneHundredKeysPerBase) {
  const std::string model = ReorderingModel();
  std::vector<std::unique_ptr<ScopedInMemoryModel>> scopes;
  for (int i = 0; i < 100; ++i) {
    scopes.push_back(std::make_unique<ScopedInMemoryModel>("full", model));
  }
  EXPECT_EQ(scopes.back()->Get(KeyName(), ""), "full_99");
  absl::CaptureLogSink capture;
  ScopedInMemoryModel refused("full", model);
  EXPECT_EQ(refused.Get(KeyName(), "absent"), "absent");
  EXPECT_EQ(GetBytesForInput(&refused, "network").data(), nullptr);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Unable to register full",
                          "No model key among TaskContext parameters"));
  // Its destruction leaves the others registered.
}

TEST(ScopedInMemoryModelTest, SpecificationCannotChooseTheModelKey) {
  TaskSpec spec;
  AddInput(&spec, "network", {"net.pb"});
  AddParameter(&spec, "MODEL-KEY-1@%", "victim");
  const std::string model =
      writer::WriteInMemoryModel(spec, {{"net.pb", "mine"}});
  const std::string victim_model = ReorderingModel();
  ScopedInMemoryModel victim("victim", victim_model);
  {
    ScopedInMemoryModel scope("own", model);
    EXPECT_EQ(scope.Get(KeyName(), ""), "own");
  }
  // An unregistered context does not point at another scope's model either,
  // and its destruction leaves that model alone.
  std::vector<std::unique_ptr<ScopedInMemoryModel>> scopes;
  for (int i = 0; i < 100; ++i) {
    scopes.push_back(std::make_unique<ScopedInMemoryModel>("taken", model));
  }
  {
    absl::CaptureLogSink capture;
    ScopedInMemoryModel refused("taken", model);
    EXPECT_EQ(refused.Get(KeyName(), "absent"), "");
    EXPECT_EQ(GetBytesForInput(&refused, "network").data(), nullptr);
  }
  EXPECT_EQ(Text(GetBytesForInput(&victim, "network")), "network bytes");
}

TEST(ScopedInMemoryModelTest, RefusesUnusableSpecifications) {
  TaskSpec spec;
  AddInput(&spec, "network", {"net.pb"});
  AddInput(&spec, "pair", {"x", "y"});
  const std::string two_parts = writer::WriteInMemoryModel(spec, {});
  {
    absl::CaptureLogSink capture;
    ScopedInMemoryModel scope("broken", two_parts);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Unsupported: TaskInput pair has 2 > 1 files",
                            "Unable to fill TaskContext from spec"));
    EXPECT_EQ(scope.Get(KeyName(), "absent"), "absent");
    EXPECT_EQ(scope.GetInputPath("network"), "net.pb");
  }
  const std::string garbage = "not a memory image";
  absl::CaptureLogSink capture;
  ScopedInMemoryModel scope("broken", garbage);
  EXPECT_THAT(capture.Messages(), Contains("Unable to get TaskSpec"));
  EXPECT_EQ(scope.Get(KeyName(), "absent"), "absent");
}

TEST(ScopedInMemoryModelTest, ConcurrentScopesGetDistinctKeys) {
  const std::string model = ReorderingModel();
  absl::Mutex mutex;
  std::set<std::string> live_keys;  // Keys of the scopes alive right now.
  bool clash = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        std::vector<std::unique_ptr<ScopedInMemoryModel>> live;
        for (int i = 0; i < 3; ++i) {
          live.push_back(
              std::make_unique<ScopedInMemoryModel>("concurrent", model));
          const std::string key = live.back()->Get(KeyName(), "");
          absl::MutexLock lock(&mutex);
          clash |= key.empty() || !live_keys.insert(key).second;
        }
        for (auto& scope : live) {
          if (Text(GetBytesForInput(scope.get(), "network")) !=
              "network bytes") {
            absl::MutexLock lock(&mutex);
            clash = true;
          }
          {
            absl::MutexLock lock(&mutex);
            live_keys.erase(scope->Get(KeyName(), ""));
          }
          scope.reset();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(clash);
  EXPECT_THAT(live_keys, IsEmpty());
}

}  // namespace
}  // namespace nlp_kelp::mobile
