#include "stats/io/internal/exporter.h"

#include <cstdlib>
#include <string>
#include <thread>

#include "absl/log/capture_sink.h"
#include "absl/synchronization/notification.h"
#include "absl/time/time.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stats/io/internal/expvar.pb.h"
#include "stats/io/internal/expvar_testing.h"

namespace expvar {
namespace {

using expvar_testing::FunctionExporter;
using expvar_testing::FunctionSelectiveExporter;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

std::string AllValueLines() {
  IOBuffer out(1024, 16, 0);
  ExportedVariableList::PrintAll(&out, ExportedVariableList::kEmitValue);
  return out.ToString();
}

TEST(ExporterVariablesTest, EachFunctionFillsOneVariable) {
  ListProto list;
  AddInt("ints", -7, &list);
  AddFloat("floats", 2.5, &list, EV_DOC("Float doc"));
  AddString("texts", "a b", &list);
  MapProto* map = AddMap("codes", "code", &list);
  AddMapInt("200", 5, map);
  AddMapFloat("404", 0.5, map);
  AddMapString("500", "x", map);

  ASSERT_EQ(list.variable_size(), 4);
  EXPECT_EQ(list.variable(0).name(), "ints");
  EXPECT_EQ(list.variable(0).value_int64(), -7);
  EXPECT_FALSE(list.variable(0).has_docstring());
  EXPECT_EQ(list.variable(1).value_double(), 2.5);
  EXPECT_THAT(list.variable(1).docstring(), testing::EndsWith(": Float doc"));
  EXPECT_EQ(list.variable(2).value_string(), "a b");
  ASSERT_TRUE(list.variable(3).has_value_map());
  EXPECT_EQ(map->key_name(), "code");
  ASSERT_EQ(map->pairs_size(), 3);
  EXPECT_EQ(map->pairs(0).key(), "200");
  EXPECT_EQ(map->pairs(0).value_int64(), 5);
  EXPECT_EQ(map->pairs(1).value_double(), 0.5);
  EXPECT_EQ(map->pairs(2).value_string(), "x");
  for (const VariableProto& variable : list.variable()) {
    const int values = variable.has_value_int64() + variable.has_value_double() +
                       variable.has_value_string() + variable.has_value_map();
    EXPECT_EQ(values, 1) << variable.name();
  }
}

TEST(ExporterVariablesTest, DocstringWithoutMarkerIsLoggedAndDropped) {
  absl::CaptureLogSink capture;
  ListProto list;
  AddInt("n", 1, &list, "plain");
  AddString("s", "", &list, "");
  EXPECT_FALSE(list.variable(0).has_docstring());
  EXPECT_FALSE(list.variable(1).has_docstring());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(capture.Lines()[0].message,
            "/varz docstrings should be created with the EV_DOC macro.  "
            "name = [n]. Ignoring: plain");
}

TEST(ExporterRegistrationTest, UnregisterAnswersByHandleKind) {
  absl::CaptureLogSink capture;
  EXPECT_FALSE(UnregisterExporter(ExporterHandle()));
  EXPECT_FALSE(UnregisterSelectiveExporter(SelectiveExporterHandle()));
  EXPECT_TRUE(capture.Lines().empty());

  FunctionExporter exporter([](ListProto* list) { AddInt("reg_n", 3, list); });
  ExporterHandle handle = RegisterExporter(&exporter);
  EXPECT_GE(handle.id, 0);
  EXPECT_EQ(handle.callback, &exporter);
  EXPECT_THAT(AllValueLines(), HasSubstr("reg_n 3\n"));
  EXPECT_TRUE(UnregisterExporter(handle));
  EXPECT_THAT(AllValueLines(), Not(HasSubstr("reg_n")));

  FunctionSelectiveExporter selective(
      [](const std::vector<absl::string_view>&, ListProto*) {});
  SelectiveExporterHandle selective_handle =
      RegisterSelectiveExporter(&selective);
  EXPECT_TRUE(UnregisterSelectiveExporter(selective_handle));

  ExporterHandle corrupt;
  corrupt.callback = &exporter;
  EXPECT_FALSE(UnregisterExporter(corrupt));
  SelectiveExporterHandle corrupt_selective;
  corrupt_selective.id = 4;
  EXPECT_FALSE(UnregisterSelectiveExporter(corrupt_selective));
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kWarning);
  EXPECT_THAT(lines[0].message,
              StartsWith("Attempting to unregister a corrupt ExporterHandle.\n"));
  EXPECT_GT(lines[0].message.size(),
            sizeof("Attempting to unregister a corrupt ExporterHandle.\n"));
  EXPECT_THAT(lines[1].message,
              StartsWith("Attempting to unregister a corrupt "
                         "SelectiveExporterHandle.\n"));
}

// Sets a flag when deleted.
class DeletionTrackingExporter : public Callback1<ListProto*> {
 public:
  explicit DeletionTrackingExporter(bool* deleted) : deleted_(deleted) {}
  ~DeletionTrackingExporter() override { *deleted_ = true; }
  bool IsRepeatable() const override { return true; }
  void Run(ListProto* list) override { AddInt("scoped_n", 1, list); }

 private:
  bool* deleted_;
};

TEST(ExporterRegistrationTest, ScopedRegistrationsUnregisterAndDeleteOwned) {
  bool deleted = false;
  {
    RegisterVariableExporter scoped(new DeletionTrackingExporter(&deleted),
                                    /*take_ownership=*/true);
    EXPECT_THAT(AllValueLines(), HasSubstr("scoped_n 1\n"));
  }
  EXPECT_TRUE(deleted);
  EXPECT_THAT(AllValueLines(), Not(HasSubstr("scoped_n")));

  bool kept_deleted = false;
  DeletionTrackingExporter kept(&kept_deleted);
  {
    RegisterVariableExporter later;
    EXPECT_EQ(later.handle().id, -1);
    later.Init(&kept, /*take_ownership=*/false);
    EXPECT_THAT(AllValueLines(), HasSubstr("scoped_n 1\n"));
  }
  EXPECT_FALSE(kept_deleted);
  EXPECT_THAT(AllValueLines(), Not(HasSubstr("scoped_n")));

  bool selective_deleted = false;
  struct Selective : FunctionSelectiveExporter {
    explicit Selective(bool* d)
        : FunctionSelectiveExporter(
              [](const std::vector<absl::string_view>&, ListProto*) {}),
          deleted(d) {}
    ~Selective() override { *deleted = true; }
    bool* deleted;
  };
  { RegisterSelectiveVariableExporter scoped(new Selective(&selective_deleted),
                                             true); }
  EXPECT_TRUE(selective_deleted);
  // Never registered: nothing to give back.
  { RegisterVariableExporter never; }
}

TEST(ExporterRegistrationDeathTest, NullAndOneShotCallbacksAreFatal) {
  EXPECT_DEATH(RegisterExporter(nullptr), "callback != nullptr");
  EXPECT_DEATH(RegisterSelectiveExporter(nullptr), "callback != nullptr");
  EXPECT_DEATH(
      {
        auto* once = NewCallback(+[](ListProto*) {});
        RegisterExporter(once);
      },
      "not a repeatable callback");
}

// Test mode holds the registry's lock around every call-out: a registration
// from another thread cannot finish while a listing prints, and does once
// it has.
TEST(ExporterRegistrationDeathTest, TestModeHoldsTheLockDuringListings) {
  EXPECT_EXIT(
      {
        SetExportedVariableFormatTestMode();
        bool registered_meanwhile = true;
        absl::Notification registered;
        std::thread other;
        expvar_testing::RegisteredTextList probe("test_mode_probe", "1");
        probe.on_print = [&] {
          other = std::thread([&registered] {
            expvar_testing::RegisteredTextList late("test_mode_late");
            registered.Notify();
          });
          // Cannot come true while the lock is held; the wait only bounds
          // how long the test looks.
          registered_meanwhile =
              registered.WaitForNotificationWithTimeout(absl::Milliseconds(200));
        };
        IOBuffer out(1024, 16, 0);
        ExportedVariableList::PrintSelected({"test_mode_probe"}, &out,
                                            ExportedVariableList::kEmitValue);
        other.join();
        std::_Exit(registered_meanwhile || !registered.HasBeenNotified() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace expvar
