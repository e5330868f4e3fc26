#include "wordferry/device/inference/device_manager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/host_local_allocator.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;
using testing::ExecutableSpec;
using testing::PipelineSpec;
using testing::TargetSpec;
using testing::TestDriver;
using testing::TestDriverOptions;

TestDriverOptions Named(std::string name, bool device_local = false) {
  TestDriverOptions options;
  options.name = std::move(name);
  options.device_local = device_local;
  return options;
}

// Counts how often drivers are created for the registry's "test" type.
int& test_factory_calls() {
  static int calls = 0;
  return calls;
}

void RegisterTestFactoryOnce() {
  static const bool registered = [] {
    auto factory = TestDriver::Factory(Named("test"));
    return DeviceDriverRegistry::Get()
        ->Register("test",
                   [factory] {
                     ++test_factory_calls();
                     return factory();
                   })
        .ok();
  }();
  ASSERT_TRUE(registered);
}

// Records what the manager asks of an allocator.
class RecordingAllocator : public HostLocalAllocator {
 public:
  bool CanUseBufferLike(Allocator* source, MemoryType memory_type,
                        BufferUsage buffer_usage,
                        BufferUsage intended_usage) const override {
    ++can_use_calls;
    return compatible;
  }
  absl::StatusOr<std::shared_ptr<Buffer>> Allocate(
      MemoryType memory_type, BufferUsage buffer_usage,
      size_t allocation_size) override {
    requested_types.push_back(static_cast<uint32_t>(memory_type));
    return AllocateHostBuffer(memory_type, buffer_usage, allocation_size);
  }

  bool compatible = true;
  mutable int can_use_calls = 0;
  std::vector<uint32_t> requested_types;
};

class RecordingDriver : public TestDriver {
 public:
  explicit RecordingDriver(std::string name) : TestDriver(Named(name)) {}
  Allocator* allocator() const override { return &allocator_; }
  // Every placement this driver is handed, in order.
  absl::StatusOr<DeviceQueue*> ResolvePlacement(
      const DevicePlacement& placement) override {
    resolved.push_back(placement.ToString());
    return dispatch_queues()[0];
  }
  absl::StatusOr<std::unique_ptr<DeviceExecutable>> LoadExecutable(
      std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
      absl::Span<const DevicePlacement> placements) override {
    std::vector<std::string> texts;
    for (const auto& p : placements) texts.push_back(p.ToString());
    loads.push_back(std::move(texts));
    if (fail_loads) return absl::InternalError("load refused");
    return TestDriver::LoadExecutable(std::move(file), placements);
  }
  bool CanLoadExecutableWithTarget(const Target& target) const override {
    ++can_load_calls;
    return TestDriver::CanLoadExecutableWithTarget(target);
  }

  mutable RecordingAllocator allocator_;
  std::vector<std::string> resolved;
  std::vector<std::vector<std::string>> loads;
  mutable int can_load_calls = 0;
  bool fail_loads = false;
};

TEST(DevicePlacementResolverTest, ResolvesByNameAndDefault) {
  DeviceManager manager;
  EXPECT_THAT(manager.ResolvePlacement(DevicePlacement::FromString("x")),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "No drivers have been registered; unable to resolve "
                       "placement"));
  auto first = std::make_unique<TestDriver>(Named("a"));
  auto second = std::make_unique<TestDriver>(Named("b"));
  DeviceQueue* a0 = first->dispatch_queues()[0];
  DeviceQueue* b_transfer = second->transfer_queue();
  ASSERT_OK(manager.RegisterDevice(std::move(first)));
  ASSERT_OK(manager.RegisterDevice(std::move(second)));

  for (const char* text : {"", ":t", ":1"}) {
    EXPECT_THAT(manager.ResolvePlacement(DevicePlacement::FromString(text)),
                ::util::testing::IsOkAndHolds(a0))
        << text;
  }
  EXPECT_THAT(manager.ResolvePlacement(DevicePlacement::FromString("b:t")),
              ::util::testing::IsOkAndHolds(b_transfer));
  EXPECT_THAT(manager.ResolvePlacement(DevicePlacement::FromString("c:1")),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to resolve placement as driver 'c' was not "
                       "found; c:1"));
  // The driver's own refusal passes through.
  EXPECT_THAT(manager.ResolvePlacement(DevicePlacement::FromString("b:5")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("out of bounds")));
}

TEST(DevicePlacementResolverTest, NopTakesNamedPlacementsAfterIt) {
  DeviceManager manager;
  auto nop = std::make_unique<RecordingDriver>("nop");
  RecordingDriver* nop_driver = nop.get();
  ASSERT_OK(manager.RegisterDevice(std::move(nop)));
  ASSERT_OK(manager.RegisterDevice(std::make_unique<TestDriver>(Named("test"))));
  ASSERT_OK_AND_ASSIGN(DeviceQueue * queue,
                       manager.ResolvePlacement(DevicePlacement{"test"}));
  EXPECT_EQ(queue->driver(), nop_driver);
  EXPECT_THAT(nop_driver->resolved, ElementsAre("test"));
}

TEST(DevicePlacementResolverTest, RegisterIgnoresDuplicates) {
  DevicePlacementResolver resolver;
  TestDriver a(Named("a"));
  TestDriver b(Named("b"));
  resolver.Register(&a);
  resolver.Register(&b);
  resolver.Register(&a);
  ASSERT_OK_AND_ASSIGN(DeviceQueue * queue,
                       resolver.Resolve(DevicePlacement{}));
  EXPECT_EQ(queue->driver(), &a);
  EXPECT_THAT(resolver.ResolveForAllocator(b.allocator()),
              ::util::testing::IsOkAndHolds(&b));
  HostLocalAllocator foreign;
  EXPECT_THAT(resolver.ResolveForAllocator(&foreign),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to find a device driver that provides the "
                       "specified allocator"));
}

TEST(DevicePlacementResolverTest, DefaultPlacementForTargets) {
  DevicePlacementResolver resolver;
  TestDriver a(Named("a"));
  TestDriver b(Named("b"));
  resolver.Register(&a);
  resolver.Register(&b);
  EXPECT_THAT(resolver.ResolveForTargets(DevicePlacement{}, {}),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to resolve default placement as no driver was "
                       "not found that can load the available targets []"));
  ASSERT_OK_AND_ASSIGN(Target x, Target::FromString("x:v1:float"));
  ASSERT_OK_AND_ASSIGN(Target tb, Target::FromString("b:v1:float"));
  const std::vector<Target> targets = {x, tb};
  ASSERT_OK_AND_ASSIGN(DeviceQueue * queue,
                       resolver.ResolveForTargets(DevicePlacement{}, targets));
  EXPECT_EQ(queue->driver(), &b);
  EXPECT_THAT(resolver.ResolveForTargets(DevicePlacement{}, {x}),
              StatusIs(absl::StatusCode::kNotFound,
                       HasSubstr("targets [" + x.ToString() + "]")));
  // A named placement ignores the targets.
  ASSERT_OK_AND_ASSIGN(queue,
                       resolver.ResolveForTargets(DevicePlacement{"a"}, {x}));
  EXPECT_EQ(queue->driver(), &a);
}

TEST(DeviceManagerTest, RegisterDeviceTypeCreatesOnce) {
  RegisterTestFactoryOnce();
  DeviceManager manager;
  const int before = test_factory_calls();
  ASSERT_OK(manager.RegisterDeviceType("test"));
  ASSERT_OK(manager.RegisterDeviceType("test"));
  EXPECT_EQ(test_factory_calls(), before + 1);
  ASSERT_OK_AND_ASSIGN(DeviceQueue * queue,
                       manager.ResolvePlacement(DevicePlacement{"test"}));
  EXPECT_EQ(queue->driver()->name(), "test");

  DeviceManager empty;
  EXPECT_THAT(empty.RegisterDeviceType("x"),
              StatusIs(absl::StatusCode::kNotFound,
                       "Driver factory not registered: x"));
  EXPECT_THAT(empty.ResolvePlacement(DevicePlacement{}),
              StatusIs(absl::StatusCode::kFailedPrecondition));
}

TEST(DeviceManagerTest, FindCompatibleAllocator) {
  DeviceManager manager;
  auto a = std::make_unique<RecordingDriver>("a");
  auto b = std::make_unique<RecordingDriver>("b");
  RecordingDriver* da = a.get();
  RecordingDriver* db = b.get();
  ASSERT_OK(manager.RegisterDevice(std::move(a)));
  ASSERT_OK(manager.RegisterDevice(std::move(b)));
  const MemoryType type = static_cast<MemoryType>(22);
  const BufferUsage usage = BufferUsage::kAll;

  EXPECT_THAT(manager.FindCompatibleAllocator(type, usage, {}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "No placements provided"));
  const DevicePlacement pa{"a"};
  const DevicePlacement pb{"b"};
  da->allocator_.compatible = false;
  EXPECT_THAT(manager.FindCompatibleAllocator(type, usage, {pa}),
              ::util::testing::IsOkAndHolds(&da->allocator_));
  EXPECT_EQ(da->allocator_.can_use_calls, 0);

  EXPECT_THAT(manager.FindCompatibleAllocator(type, usage, {pa, pb}),
              StatusIs(absl::StatusCode::kNotFound,
                       "No single allocator found that is compatible with "
                       "all placements"));
  da->allocator_.compatible = true;
  db->allocator_.compatible = false;
  EXPECT_THAT(manager.FindCompatibleAllocator(type, usage, {pa, pb}),
              StatusIs(absl::StatusCode::kNotFound));
  db->allocator_.compatible = true;
  EXPECT_THAT(manager.FindCompatibleAllocator(type, usage, {pb, pa}),
              ::util::testing::IsOkAndHolds(&db->allocator_));
  EXPECT_THAT(manager.FindCompatibleAllocator(type, usage, {DevicePlacement{"z"}}),
              StatusIs(absl::StatusCode::kNotFound, HasSubstr("'z'")));
}

TEST(DeviceManagerTest, AllocatesByMemoryType) {
  DeviceManager manager;
  auto a = std::make_unique<RecordingDriver>("a");
  RecordingDriver* da = a.get();
  ASSERT_OK(manager.RegisterDevice(std::move(a)));
  const DevicePlacement pa{"a"};
  const BufferUsage usage = BufferUsage::kTransfer | BufferUsage::kDispatch;
  auto type = [](uint32_t bits) { return static_cast<MemoryType>(bits); };

  EXPECT_THAT(manager.AllocateDeviceVisibleBuffer(type(16), usage, 8, {pa}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Host-local buffers require the kHostLocal bit: "
                       "kDeviceVisible"));
  ASSERT_OK(manager.AllocateDeviceVisibleBuffer(type(2), usage, 8, {pa}));
  ASSERT_OK(manager.AllocateDeviceVisibleBuffer(type(4), usage, 8, {pa}));
  EXPECT_THAT(manager.AllocateDeviceLocalBuffer(type(6), usage, 8, {pa}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Device-local buffers require the kDeviceLocal bit: "
                       "kHostLocal"));
  ASSERT_OK(manager.AllocateDeviceLocalBuffer(type(32), usage, 8, {pa}));
  EXPECT_THAT(da->allocator_.requested_types, ElementsAre(18, 20, 32));
}

TEST(DeviceManagerTest, TryAllocateFallsBackToHostMemory) {
  DeviceManager manager;
  auto a = std::make_unique<RecordingDriver>("a");
  auto b = std::make_unique<RecordingDriver>("b");
  RecordingDriver* da = a.get();
  ASSERT_OK(manager.RegisterDevice(std::move(a)));
  ASSERT_OK(manager.RegisterDevice(std::move(b)));
  da->allocator_.compatible = false;
  const std::vector<DevicePlacement> both = {{"a"}, {"b"}};
  ASSERT_OK_AND_ASSIGN(
      auto buffer, manager.TryAllocateDeviceVisibleBuffer(
                       MemoryType::kHostLocal, BufferUsage::kTransfer, 16,
                       both));
  EXPECT_EQ(buffer->allocator(), Allocator::host_local());
  EXPECT_TRUE(da->allocator_.requested_types.empty());
  EXPECT_THAT(manager.AllocateDeviceVisibleBuffer(MemoryType::kHostLocal,
                                                  BufferUsage::kTransfer, 16,
                                                  both),
              StatusIs(absl::StatusCode::kNotFound));
  da->allocator_.compatible = true;
  ASSERT_OK(manager.TryAllocateDeviceVisibleBuffer(
      MemoryType::kHostLocal, BufferUsage::kTransfer, 16, both));
  EXPECT_THAT(da->allocator_.requested_types, ElementsAre(22));
}

// Pipeline loading.

ExecutableSpec Executable(std::string name, std::string device_type) {
  ExecutableSpec executable;
  executable.name = std::move(name);
  executable.target = TargetSpec{std::move(device_type), "v1", 0};
  testing::VariantSpec variant;
  testing::EdgeSpec edge;
  edge.name = "x";
  edge.attr = testing::TensorAttrSpec{3, std::vector<int32_t>{1, 4}, {}};
  variant.inputs.push_back(edge);
  edge.name = "y";
  variant.outputs.push_back(edge);
  executable.variants.push_back(std::move(variant));
  return executable;
}

// A pipeline file whose bytes are freed, and counted, on release.
template <typename T>
std::unique_ptr<FlatBufferFile<T>> CountedFile(const PipelineSpec& spec,
                                               int* releases) {
  auto bytes = std::make_shared<std::string>(
      testing::WritePipelineToString(spec));
  const auto* pipeline = flatbuffers::GetRoot<PipelineDef>(bytes->data());
  const T* root;
  if constexpr (std::is_same_v<T, PipelineDef>) {
    root = pipeline;
  } else {
    root = pipeline->executables()->Get(0);
  }
  auto file = FlatBufferFile<T>::Create(root, [bytes, releases] {
    ++*releases;
  });
  return *std::move(file);
}

class LoadPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto test = std::make_unique<RecordingDriver>("test");
    auto other = std::make_unique<RecordingDriver>("other");
    test_ = test.get();
    other_ = other.get();
    ASSERT_OK(manager_.RegisterDevice(std::move(test)));
    ASSERT_OK(manager_.RegisterDevice(std::move(other)));
    spec_.name = "p";
    spec_.executables = {Executable("e0", "cpu"), Executable("e1", "other"),
                         Executable("e2", "test"), Executable("e3", "test")};
  }

  absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> Load(
      std::vector<DevicePlacement> placements,
      const DeviceManager::RankFn& rank = nullptr) {
    return manager_.LoadPipeline(CountedFile<PipelineDef>(spec_, &releases_),
                                 placements, rank);
  }

  static std::string NameOf(const DeviceExecutable& executable) {
    return executable.def()->name()->str();
  }

  DeviceManager manager_;
  RecordingDriver* test_;
  RecordingDriver* other_;
  PipelineSpec spec_;
  int releases_ = 0;
};

TEST_F(LoadPipelineTest, OneDriverGetsEveryPlacementRewritten) {
  ASSERT_OK_AND_ASSIGN(auto set, Load({DevicePlacement::FromString("test:0"),
                                       DevicePlacement::FromString("test")}));
  ASSERT_EQ(set->executables().size(), 1u);
  EXPECT_EQ(NameOf(*set->executables()[0]), "e2");
  EXPECT_THAT(test_->loads, ElementsAre(ElementsAre("test:0", "test")));
  EXPECT_EQ(releases_, 0);
  set.reset();
  EXPECT_EQ(releases_, 1);
}

TEST_F(LoadPipelineTest, TwoDriversShareTheFile) {
  ASSERT_OK_AND_ASSIGN(auto set, Load({DevicePlacement{"other"},
                                       DevicePlacement{"test"},
                                       DevicePlacement::FromString("other:t")}));
  ASSERT_EQ(set->executables().size(), 2u);
  EXPECT_EQ(set->executables()[0]->driver(), other_);
  EXPECT_EQ(NameOf(*set->executables()[0]), "e1");
  EXPECT_EQ(NameOf(*set->executables()[1]), "e2");
  EXPECT_THAT(other_->loads, ElementsAre(ElementsAre("other", "other:t")));
  EXPECT_EQ(releases_, 0);
  set.reset();
  EXPECT_EQ(releases_, 1);
}

TEST_F(LoadPipelineTest, DefaultPlacementGoesToFirstDriverWithATarget) {
  spec_.executables = {Executable("e0", "cpu"), Executable("e1", "other")};
  ASSERT_OK_AND_ASSIGN(auto set, Load({DevicePlacement{}}));
  ASSERT_EQ(set->executables().size(), 1u);
  EXPECT_EQ(set->executables()[0]->driver(), other_);
  EXPECT_THAT(other_->loads, ElementsAre(ElementsAre("other")));
}

TEST_F(LoadPipelineTest, RankingFiltersAndOrders) {
  EXPECT_THAT(
      Load({DevicePlacement{"test"}},
           [](std::vector<const ExecutableDef*>* candidates) {
             candidates->clear();
           }),
      StatusIs(absl::StatusCode::kNotFound,
               "Pipeline 'p' has no matching executable for the requested "
               "placements: [test]; available executables: "));
  EXPECT_EQ(releases_, 1);

  std::vector<std::string> seen;
  ASSERT_OK_AND_ASSIGN(
      auto set,
      Load({DevicePlacement{"test"}},
           [&seen](std::vector<const ExecutableDef*>* candidates) {
             for (const auto* def : *candidates) {
               seen.push_back(def->name()->str());
             }
             std::reverse(candidates->begin(), candidates->end());
           }));
  EXPECT_THAT(seen, ElementsAre("e2", "e3"));
  EXPECT_EQ(NameOf(*set->executables()[0]), "e3");

  // No candidate: the ranking is not asked.
  spec_.executables = {Executable("e0", "cpu")};
  bool called = false;
  EXPECT_THAT(Load({DevicePlacement{"test"}},
                   [&called](std::vector<const ExecutableDef*>*) {
                     called = true;
                   }),
              StatusIs(absl::StatusCode::kNotFound,
                       HasSubstr("has no matching executable")));
  EXPECT_FALSE(called);
}

TEST_F(LoadPipelineTest, RankingThatDropsOneDriversExecutables) {
  EXPECT_THAT(
      Load({DevicePlacement{"test"}, DevicePlacement::FromString("other:0")},
           [](std::vector<const ExecutableDef*>* candidates) {
             candidates->erase(candidates->begin());  // e1, for "other"
           }),
      StatusIs(absl::StatusCode::kNotFound,
               "Pipeline p has no available executable for driver other "
               "handling placements other:0"));
  EXPECT_TRUE(test_->loads.empty());
  EXPECT_EQ(releases_, 1);
}

TEST_F(LoadPipelineTest, RefusesBadRequestsBeforeResolving) {
  EXPECT_THAT(Load({}), StatusIs(absl::StatusCode::kInvalidArgument,
                                 "At least one device placement is required "
                                 "to load a pipeline; even if it's {}"));
  spec_.executables[3].target.reset();
  EXPECT_THAT(Load({DevicePlacement{"test"}}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "No target specified"));
  EXPECT_TRUE(test_->resolved.empty());
  EXPECT_TRUE(test_->loads.empty());

  // One damaged executable refuses the whole file.
  spec_.executables[3] = Executable("e3", "test");
  spec_.executables[1].variants[0].inputs[0].attr->shape =
      std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1};
  releases_ = 0;
  EXPECT_THAT(Load({DevicePlacement{"test"}}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("Max rank")));
  EXPECT_TRUE(test_->loads.empty());
  EXPECT_EQ(releases_, 1);
}

TEST_F(LoadPipelineTest, DriverFailureReleasesEverything) {
  other_->fail_loads = true;
  EXPECT_THAT(Load({DevicePlacement{"test"}, DevicePlacement{"other"}}),
              StatusIs(absl::StatusCode::kInternal, "load refused"));
  EXPECT_EQ(test_->loads.size(), 1u);
  EXPECT_EQ(releases_, 1);
}

TEST_F(LoadPipelineTest, LoadExecutable) {
  EXPECT_THAT(manager_.LoadExecutable(
                  CountedFile<ExecutableDef>(spec_, &releases_), {}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "One or more executables required"));
  EXPECT_EQ(releases_, 1);
  // e0 targets "cpu", which no driver loads; the placement decides.
  ASSERT_OK_AND_ASSIGN(
      auto set, manager_.LoadExecutable(
                    CountedFile<ExecutableDef>(spec_, &releases_),
                    {DevicePlacement::FromString("other:0")}));
  ASSERT_EQ(set->executables().size(), 1u);
  EXPECT_EQ(set->executables()[0]->driver(), other_);
  EXPECT_EQ(other_->can_load_calls, 0);
  EXPECT_THAT(other_->loads, ElementsAre(ElementsAre("other:0")));
  set.reset();
  EXPECT_EQ(releases_, 2);
}

TEST(FormattersTest, JoinTexts) {
  PipelineSpec spec;
  spec.executables = {Executable("e0", "cpu")};
  int releases = 0;
  auto file = CountedFile<ExecutableDef>(spec, &releases);
  std::string text;
  ExecutableDefFormatter()(&text, file->root());
  EXPECT_EQ(text, "e0 " + Target::FromDef(file->root()->target())->ToString());
  text.clear();
  DevicePlacementFormatter()(&text, DevicePlacement::FromString("a:t"));
  EXPECT_EQ(text, "a:t");
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
