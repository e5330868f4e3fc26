#include "stats/io/export.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "gtest/gtest.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar_state.h"
#include "stats/io/internal/expvar_testing.h"

namespace {

using expvar_testing::RecordingFormatter;

std::string Printed(ExportedVariableList* variable) {
  IOBuffer out(1024, 16, 0);
  variable->PrintMe(&out);
  return out.ToString();
}

TEST(ExportedVariableTest, IntegersPrintInDecimal) {
  int small = -7;
  long long smallest = std::numeric_limits<long long>::min();  // NOLINT
  ExportedVariable<int> small_var("small", nullptr, &small, nullptr);
  ExportedVariable<long long> smallest_var("smallest", nullptr,  // NOLINT
                                           &smallest, nullptr);
  ExportedVariable<unsigned int> largest_var(
      "largest", nullptr, std::function<unsigned int()>([] {
        return 4294967295u;
      }),
      nullptr);
  ExportedVariable<long> long_var(  // NOLINT
      "long", nullptr, std::function<long()>([] { return -42L; }),  // NOLINT
      nullptr);
  ExportedVariable<int> int_getter(
      "int_getter", nullptr, std::function<int()>([] { return 12; }), nullptr);
  EXPECT_EQ(Printed(&small_var), "-7");
  EXPECT_EQ(Printed(&smallest_var), "-9223372036854775808");
  EXPECT_EQ(Printed(&largest_var), "4294967295");
  EXPECT_EQ(Printed(&long_var), "-42");
  EXPECT_EQ(Printed(&int_getter), "12");
  small = 3;  // read at print time
  EXPECT_EQ(Printed(&small_var), "3");
}

TEST(ExportedVariableTest, TextsPrintQuotedWhenTheyHoldWhiteSpace) {
  std::string text = "hello world";
  ExportedVariable<std::string> text_var("text", nullptr, &text);
  EXPECT_EQ(Printed(&text_var), "\"hello world\"");
  text = "helloworld";
  EXPECT_EQ(Printed(&text_var), "helloworld");
  text = "";
  EXPECT_EQ(Printed(&text_var), "");
  text = std::string("ab\0cd", 5);  // the C-string form ends at the NUL
  EXPECT_EQ(Printed(&text_var), "ab");

  ExportedVariable<absl::string_view> view_var(
      "view", nullptr, std::function<absl::string_view()>([] {
        return absl::string_view("ab\0cd", 5);
      }),
      nullptr);
  EXPECT_EQ(Printed(&view_var), std::string("ab\0cd", 5));
  ExportedVariable<std::string> getter_var(
      "getter", nullptr,
      std::function<std::string()>([] { return std::string("x y"); }),
      EV_DOC("A text."));
  EXPECT_EQ(Printed(&getter_var), "\"x y\"");
  EXPECT_NE(getter_var.docstring(), nullptr);
}

TEST(ExportedVariableTest, RegisteredWhileAlive) {
  auto* state = expvar::internal::GetGlobalState();
  std::vector<std::string> not_found;
  {
    int value = 1;
    ExportedVariable<int> variable("export_test_alive", nullptr, &value,
                                   nullptr);
    EXPECT_GE(variable.id(), 0);
    RecordingFormatter formatter;
    EXPECT_EQ(state->SweepExportedVariableListNames(
                  &formatter, {"export_test_alive"}, false, &not_found),
              1);
  }
  RecordingFormatter formatter;
  EXPECT_EQ(state->SweepExportedVariableListNames(
                &formatter, {"export_test_alive"}, false, &not_found),
            0);
}

TEST(ExportedVariableTest, PrintsUnderTheMutex) {
  absl::Mutex mu;
  int value = 5;
  ExportedVariable<int> variable("locked", &mu, &value, nullptr);
  absl::Notification printing;
  std::string printed;
  std::thread printer;
  {
    absl::MutexLock lock(&mu);
    printer = std::thread([&] {
      printing.Notify();
      printed = Printed(&variable);
    });
    printing.WaitForNotification();
    value = 6;  // still held: the printer cannot have read the old value
  }
  printer.join();
  EXPECT_EQ(printed, "6");
}

TEST(ExportedVariableTest, DestroyWaitsForAListingPrintingIt) {
  auto* state = expvar::internal::GetGlobalState();
  auto* variable = new ExportedVariable<int>(
      "export_test_busy", nullptr, std::function<int()>([] { return 1; }),
      nullptr);
  absl::Notification inside, finish, destroyed;
  RecordingFormatter blocking;
  blocking.on_add = [&](ExportedVariableList*) {
    inside.Notify();
    finish.WaitForNotification();
  };
  std::thread listing([&] {
    std::vector<std::string> not_found;
    state->SweepExportedVariableListNames(&blocking, {"export_test_busy"},
                                          false, &not_found);
  });
  inside.WaitForNotification();
  std::thread destroyer([&] {
    delete variable;
    destroyed.Notify();
  });
  EXPECT_FALSE(destroyed.WaitForNotificationWithTimeout(absl::Milliseconds(50)));
  finish.Notify();
  destroyer.join();
  listing.join();
  EXPECT_TRUE(destroyed.HasBeenNotified());
}

TEST(EmitNameWithTooltipTest, EscapesAndBreaksAtTheFirstColon) {
  IOBuffer out(1024, 16, 0);
  EmitNameWithTooltip(&out, "a&b", "p:12: a: b");
  EXPECT_EQ(out.ToString(),
            "<span><b>a&amp;b</b><div>p:12:<br>a: b</div></span> ");
}

TEST(ExportedVariableDeathTest, EmptyGetterStops) {
  EXPECT_DEATH(ExportedVariable<int>("empty_getter", nullptr,
                                     std::function<int()>(), nullptr),
               "empty_getter");
}

}  // namespace
