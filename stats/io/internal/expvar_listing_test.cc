// Sweeps, value texts, formatters and listing operations over the
// process-wide registry. Every test unregisters what it registered.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/notification.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "re2/re2.h"
#include "stats/io/internal/exportedvariables.pb.h"
#include "stats/io/internal/exporter.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar.pb.h"
#include "stats/io/internal/expvar_testing.h"

namespace {

using expvar_testing::FunctionExporter;
using expvar_testing::FunctionSelectiveExporter;
using expvar_testing::RegisteredTextList;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing::UnorderedElementsAre;
using Choice = ExportedVariableList::EmitChoice;
constexpr Choice kValue = ExportedVariableList::kEmitValue;
constexpr Choice kDoc = ExportedVariableList::kEmitDocstring;
constexpr Choice kBoth = ExportedVariableList::kEmitValueAndDocstring;

// Output-capturing wrappers of the listing operations.
std::string ListedAll(Choice choice) {
  IOBuffer out(1024, 16, 0);
  ExportedVariableList::PrintAll(&out, choice);
  return out.ToString();
}
std::string ListedSelected(const std::vector<std::string>& names, Choice choice,
                           bool* found = nullptr) {
  IOBuffer out(1024, 16, 0);
  const bool ok = ExportedVariableList::PrintSelected(names, &out, choice);
  if (found != nullptr) *found = ok;
  return out.ToString();
}
std::string ListedRaw(const std::vector<std::string>& names, Choice choice) {
  IOBuffer out(1024, 16, 0);
  ExportedVariableList::PrintSelectedRawNames(names, &out, choice);
  return out.ToString();
}
std::string Printed(const std::string& name, Choice choice, bool* found) {
  IOBuffer out(1024, 16, 0);
  *found = ExportedVariableList::Print(name, &out, choice);
  return out.ToString();
}
std::string ConvertedValue(const expvar::VariableProto& variable,
                           bool* converted) {
  IOBuffer out(1024, 16, 0);
  *converted = ExportedVariableList::ConvertValue(variable, &out);
  return out.ToString();
}

// ---- Value text ---------------------------------------------------------------

TEST(ExportedValueTextTest, ConvertsTheFirstValueField) {
  expvar::ListProto list;
  expvar::MapProto* map = expvar::AddMap("m", "code", &list);
  expvar::AddMapInt("200", 5, map);
  expvar::AddMapInt("404", 1, map);
  expvar::MapProto* spaced = expvar::AddMap("m2", "status code", &list);
  expvar::AddMapFloat("a b", 0.25, spaced);
  expvar::AddMapString("t", "x y", spaced);
  spaced->add_pairs()->set_key("none");
  expvar::AddFloat("d1", 0.1, &list);
  expvar::AddFloat("d2", 1e20, &list);
  expvar::AddFloat("d3", 1.0 / 3, &list);
  expvar::AddInt("i", -42, &list);
  expvar::AddString("s", "two words", &list);
  list.add_variable()->set_name("empty");

  const char* const kTexts[] = {"map:code 200:5 404:1",
                                "map:status_code a_b:0.25 t:\"x y\" none:",
                                "0.1",
                                "1e+20",
                                "0.333333333333",
                                "-42",
                                "\"two words\"",
                                ""};
  for (int i = 0; i < list.variable_size(); ++i) {
    bool converted = false;
    EXPECT_EQ(ConvertedValue(list.variable(i), &converted), kTexts[i]) << i;
    EXPECT_EQ(converted, i + 1 < list.variable_size()) << i;
  }
}

// ---- Text and HTML --------------------------------------------------------------

TEST(ExportedListingTextTest, ChoicesAndNotFoundLines) {
  RegisteredTextList requests("requests", "7");
  RegisteredTextList documented("documented", "8", "\001Total requests");
  EXPECT_EQ(ListedSelected({"requests"}, kValue), "requests 7\n");
  EXPECT_EQ(ListedSelected({"requests"}, kBoth), "requests 7 (null)\n");
  EXPECT_EQ(ListedSelected({"requests"}, kDoc), "");
  EXPECT_EQ(ListedSelected({"documented"}, kBoth),
            "documented 8 \"Total requests\"\n");
  EXPECT_EQ(ListedSelected({"documented"}, kDoc),
            "documented \"Total requests\"\n");

  bool found = true;
  EXPECT_EQ(ListedSelected({"foo/bar", "requests"}, kValue, &found),
            "requests 7\nfoo/bar (Variable not found)\n");
  EXPECT_FALSE(found);
  EXPECT_EQ(ListedSelected({"a b"}, kValue), "(Variable not found)\n");
  EXPECT_EQ(ListedSelected({"foo/bar"}, kDoc, &found), "");
  EXPECT_FALSE(found);
}

TEST(ExportedListingTextTest, ExporterVariablesAndTheirDocstrings) {
  FunctionExporter exporter([](expvar::ListProto* list) {
    expvar::AddInt("xv_plain", 3, list);
    expvar::AddString("xv_doc", "v", list, "\001Explained here");
    list->add_variable()->set_name("xv_novalue");
  });
  expvar::RegisterVariableExporter scoped(&exporter, false);
  const std::vector<std::string> names = {"xv_plain", "xv_doc", "xv_novalue"};
  bool found = false;
  // The variable without a value is found, but leaves no partial line.
  EXPECT_EQ(ListedSelected(names, kValue, &found),
            "xv_plain 3\nxv_doc v\n");
  EXPECT_TRUE(found);
  EXPECT_EQ(ListedSelected(names, kBoth),
            "xv_plain 3 \nxv_doc v \"Explained here\"\n");
  EXPECT_EQ(ListedSelected(names, kDoc), "xv_doc \"Explained here\"\n");
}

TEST(ExportedListingHtmlTest, FramesItemsAndTooltips) {
  RegisteredTextList requests("requests", "7<8");
  RegisteredTextList documented("documented", "1", EV_DOC("Total: requests"));
  IOBuffer out(1024, 16, 0);
  EXPECT_FALSE(ExportedVariableList::PrintSelectedInHTML(
      {"requests", "x<y"}, &out, kValue));
  EXPECT_EQ(out.ToString(),
            "<tt>\n<b>requests</b> 7&lt;8<br>\n"
            "<b>x&lt;y</b> (Variable not found)<br>\n</tt>\n");

  out.Clear();
  EXPECT_TRUE(ExportedVariableList::PrintSelectedInHTML({"documented"}, &out,
                                                        kBoth));
  const std::string html = out.ToString();
  const size_t tt = html.find("<tt>\n");
  ASSERT_NE(tt, std::string::npos);
  EXPECT_EQ(tt, 447u);
  EXPECT_THAT(html, StartsWith("<style>\nspan {\n"));
  EXPECT_EQ(html.substr(tt - 9, 9), "</style>\n");
  const std::string location =
      std::string(documented.docstring())
          .substr(0, std::string(documented.docstring()).find(": "));
  EXPECT_EQ(html.substr(tt),
            "<tt>\n<span><b>documented</b><div>" + location +
                ":<br>Total: requests</div></span> 1<br>\n</tt>\n");

  out.Clear();
  EXPECT_TRUE(
      ExportedVariableList::PrintSelectedInHTML({"documented"}, &out, kDoc));
  EXPECT_EQ(out.ToString(), "<tt>\n<b>documented</b> \"" +
                                std::string(documented.docstring()) +
                                "\"<br>\n</tt>\n");
}

TEST(ExportedListingHtmlTest, PatternThatDoesNotCompile) {
  RegisteredTextList requests("requests", "7");
  const re2::RE2 bad("(unclosed", re2::RE2::Quiet);
  IOBuffer out(1024, 16, 0);
  EXPECT_FALSE(ExportedVariableList::PrintMatchedInHTML(bad, &out, kValue));
  EXPECT_EQ(out.ToString(), "<tt>\n");
  out.Clear();
  EXPECT_FALSE(ExportedVariableList::PrintMatched(bad, &out, kValue));
  EXPECT_EQ(out.ToString(), "");

  EXPECT_TRUE(ExportedVariableList::PrintMatchedInHTML(re2::RE2("req.*"), &out,
                                                       kValue));
  EXPECT_EQ(out.ToString(), "<tt>\n<b>requests</b> 7<br>\n</tt>\n");
}

// ---- Sweeps -----------------------------------------------------------------------

TEST(ExportedSweepTest, SelectedNamesAreCanonicalised) {
  RegisteredTextList labelled("a{x=1}b", "1");
  bool found = false;
  EXPECT_EQ(ListedSelected({"ab{x=1}"}, kValue, &found), "ab{x=1} 1\n");
  EXPECT_TRUE(found);
  EXPECT_EQ(ListedSelected({"a{x=1}b"}, kValue, &found), "ab{x=1} 1\n");
  EXPECT_TRUE(found);
}

TEST(ExportedSweepTest, MissingNamesAndIgnoreMissingVars) {
  bool found = true;
  EXPECT_EQ(ListedSelected({"missing"}, kValue, &found),
            "missing (Variable not found)\n");
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(ListedSelected({"missing", "ignore_missing_vars"}, kValue, &found),
            "");
  EXPECT_FALSE(found);
}

TEST(ExportedSweepTest, SameNamedListsAndExporterVariables) {
  RegisteredTextList older("twin", "old");
  RegisteredTextList newer("twin", "new");
  FunctionExporter exporter([](expvar::ListProto* list) {
    expvar::AddInt("twin", 1, list);
    expvar::AddInt("solo", 2, list);
    expvar::AddInt("solo", 3, list);
  });
  expvar::RegisterVariableExporter scoped(&exporter, false);

  EXPECT_EQ(ListedSelected({"twin", "solo"}, kValue),
            "twin new\nsolo 2\n");
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_output_all_variables_with_same_name, true);
  EXPECT_EQ(ListedSelected({"twin", "solo"}, kValue),
            "twin new\ntwin old\ntwin 1\nsolo 2\nsolo 3\n");
}

TEST(ExportedSweepTest, SelectiveAlternativesStandInForTheirPlainExporter) {
  int plain_runs = 0;
  FunctionExporter plain([&plain_runs](expvar::ListProto* list) {
    ++plain_runs;
    expvar::AddInt("alt_var", 1, list);
  });
  std::vector<std::vector<std::string>> asked;
  FunctionSelectiveExporter selective(
      [&asked](const std::vector<absl::string_view>& names,
               expvar::ListProto* list) {
        asked.emplace_back(names.begin(), names.end());
        for (absl::string_view name : names) {
          if (name == "alt_var") expvar::AddInt("alt_var", 2, list);
          if (name == "alt_other") expvar::AddInt("unasked", 9, list);
        }
      });
  const expvar::ExporterHandle plain_handle = expvar::RegisterExporter(&plain);
  const expvar::SelectiveExporterHandle selective_handle =
      expvar::RegisterSelectiveExporterAsAlternative(plain_handle, &selective);

  bool found = false;
  EXPECT_EQ(ListedSelected({"alt_var"}, kValue, &found), "alt_var 2\n");
  EXPECT_TRUE(found);
  EXPECT_EQ(plain_runs, 0);
  EXPECT_EQ(ListedSelected({"alt_other"}, kValue, &found),
            "alt_other (Variable not found)\n");
  EXPECT_EQ(plain_runs, 0);
  EXPECT_THAT(asked, ElementsAre(ElementsAre("alt_var"),
                                 ElementsAre("alt_other")));

  EXPECT_THAT(ListedAll(kValue), HasSubstr("alt_var 1\n"));
  EXPECT_EQ(plain_runs, 1);
  IOBuffer out(1024, 16, 0);
  EXPECT_TRUE(ExportedVariableList::PrintMatched(re2::RE2("alt_.*"), &out,
                                                 kValue));
  EXPECT_EQ(out.ToString(), "alt_var 1\n");
  EXPECT_EQ(plain_runs, 2);

  EXPECT_TRUE(expvar::UnregisterSelectiveExporter(selective_handle));
  EXPECT_TRUE(expvar::UnregisterExporter(plain_handle));
}

TEST(ExportedSweepTest, RawNamesIgnoreLabels) {
  RegisteredTextList first("ab{x=1}", "1");
  RegisteredTextList second("ab{x=2}", "2");
  RegisteredTextList longer("abc", "3");
  FunctionExporter exporter([](expvar::ListProto* list) {
    expvar::AddInt("ab", 4, list);
    expvar::AddInt("a{y=5}b", 5, list);
    expvar::AddInt("abc{y=6}", 6, list);
  });
  expvar::RegisterVariableExporter scoped(&exporter, false);

  const std::string listed = ListedRaw({"ab", "nothing"}, kValue);
  std::vector<std::string> lines = absl::StrSplit(listed, '\n');
  EXPECT_THAT(lines, UnorderedElementsAre("ab{x=1} 1", "ab{x=2} 2", "ab 4",
                                          "a{y=5}b 5",
                                          "nothing (Variable not found)", ""));
  IOBuffer out(1024, 16, 0);
  EXPECT_TRUE(ExportedVariableList::PrintSelectedRawNames({"abc"}, &out,
                                                          kValue));
  EXPECT_EQ(out.ToString(), "abc 3\nabc{y=6} 6\n");
}

TEST(ExportedSweepTest, RemovalWaitsForAListingInsidePrintMe) {
  absl::Notification inside, finish;
  std::atomic<int> prints{0};
  auto* busy = new RegisteredTextList("busy_list", "1");
  // Only the first listing stays inside.
  busy->on_print = [&] {
    if (prints++ > 0) return;
    inside.Notify();
    finish.WaitForNotification();
  };
  std::string listed;
  std::thread listing([&listed] { listed = ListedAll(kValue); });
  inside.WaitForNotification();

  std::atomic<bool> removed{false};
  std::thread remover([&] {
    delete busy;
    removed = true;
  });
  // The removal has begun once the name no longer selects anything.
  while (ListedSelected({"busy_list"}, kValue) == "busy_list 1\n") {
    std::this_thread::yield();
  }
  EXPECT_FALSE(removed);
  finish.Notify();
  remover.join();
  listing.join();
  EXPECT_TRUE(removed);
  EXPECT_EQ(listed, "busy_list 1\n");
}

// ---- Hidden lists -------------------------------------------------------------------

TEST(ExportedListingHiddenTest, WhichListingsShowHiddenLists) {
  RegisteredTextList hidden("hidden_stat", "1", EV_DOC("Secret"));
  const std::string kValueLine = "hidden_stat 1\n";
  EXPECT_EQ(ListedAll(kValue), "");
  EXPECT_THAT(ListedAll(kDoc), StartsWith("hidden_stat \""));
  EXPECT_EQ(ListedRaw({"hidden_stat"}, kValue), "");
  EXPECT_THAT(ListedRaw({"hidden_stat"}, kDoc), StartsWith("hidden_stat \""));
  EXPECT_EQ(ListedSelected({"hidden_stat"}, kValue), kValueLine);
  bool found = false;
  EXPECT_EQ(Printed("hidden_stat", kValue, &found), "1\n");
  EXPECT_TRUE(found);

  const re2::RE2 pattern("hidden_.*");
  IOBuffer out(1024, 16, 0);
  ExportedVariableList::PrintMatched(pattern, &out, kValue);
  EXPECT_EQ(out.ToString(), "");
  ExportedVariableList::PrintMatched(pattern, true, &out, kValue);
  EXPECT_EQ(out.ToString(), kValueLine);
  out.Clear();
  ExportedVariableList::PrintMatched(pattern, &out, kDoc);
  EXPECT_THAT(out.ToString(), StartsWith("hidden_stat \""));
}

// ---- Print --------------------------------------------------------------------------

TEST(ExportedPrintTest, NamesValuesAndUnknownNames) {
  RegisteredTextList visible("pr_visible", "5");
  RegisteredTextList hidden("hidden_pr", "6");
  FunctionExporter exporter([](expvar::ListProto* list) {
    expvar::AddInt("pr_exported", 7, list, "\001doc");
    list->add_variable()->set_name("pr_novalue");
  });
  expvar::RegisterVariableExporter scoped(&exporter, false);

  bool found = false;
  EXPECT_EQ(Printed("hidden", kValue, &found),
            "pr_visible hidden_pr pr_exported pr_novalue\n");
  EXPECT_TRUE(found);
  EXPECT_EQ(Printed("pr_visible", kValue, &found), "5\n");
  EXPECT_TRUE(found);
  EXPECT_EQ(Printed("pr_exported", kDoc, &found), "doc\n");
  EXPECT_EQ(Printed("pr_novalue", kValue, &found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(Printed("unknown", kValue, &found), "");
  EXPECT_FALSE(found);

  RegisteredTextList markup("pr_markup", "<a href=\"x\">\n");
  IOBuffer out(1024, 16, 0);
  EXPECT_TRUE(ExportedVariableList::PrintInHTML("pr_markup", &out, kValue));
  EXPECT_EQ(out.ToString(), "&lt;a href=&quot;x&quot;&gt;\n\n");
}

// ---- Messages -----------------------------------------------------------------------

TEST(ExportedMessageTest, PrintedValuesAreTypedBack) {
  RegisteredTextList map("msg_map", "map:code 200:5 404:1 x:0.5 q:\"a\"");
  RegisteredTextList real("msg_real", "3.5");
  RegisteredTextList quoted("msg_quoted", "\"two words\"");
  RegisteredTextList word("msg_word", "abc");
  RegisteredTextList integer("msg_int", "-12");
  RegisteredTextList empty("msg_empty", "");
  RegisteredTextList broken("msg_broken", "map:code 200");
  FunctionExporter exporter([](expvar::ListProto* list) {
    expvar::AddMapInt("k", 1, expvar::AddMap("msg_exported", "key", list));
    list->add_variable()->set_name("msg_novalue");
  });
  expvar::RegisterVariableExporter scoped(&exporter, false);

  expvar::ListProto list;
  EXPECT_FALSE(ExportedVariableList::ExtractSelected(
      {"msg_map", "msg_real", "msg_quoted", "msg_word", "msg_int", "msg_empty",
       "msg_broken", "msg_exported", "msg_novalue", "msg_missing"},
      &list));
  ASSERT_EQ(list.variable_size(), 8);
  const expvar::VariableProto& m = list.variable(0);
  EXPECT_EQ(m.name(), "msg_map");
  ASSERT_TRUE(m.has_value_map());
  EXPECT_EQ(m.value_map().key_name(), "code");
  ASSERT_EQ(m.value_map().pairs_size(), 4);
  EXPECT_EQ(m.value_map().pairs(0).key(), "200");
  EXPECT_EQ(m.value_map().pairs(0).value_int64(), 5);
  EXPECT_EQ(m.value_map().pairs(1).value_int64(), 1);
  EXPECT_EQ(m.value_map().pairs(2).value_double(), 0.5);
  EXPECT_EQ(m.value_map().pairs(3).value_string(), "a");
  EXPECT_EQ(list.variable(1).value_double(), 3.5);
  EXPECT_EQ(list.variable(2).value_string(), "two words");
  EXPECT_EQ(list.variable(3).value_string(), "abc");
  EXPECT_EQ(list.variable(4).value_int64(), -12);
  EXPECT_TRUE(list.variable(5).has_value_string());
  EXPECT_EQ(list.variable(5).value_string(), "");
  EXPECT_EQ(list.variable(6).name(), "msg_exported");
  EXPECT_EQ(list.variable(6).value_map().pairs(0).value_int64(), 1);
  EXPECT_EQ(list.variable(7).name(), "msg_missing");
  EXPECT_EQ(list.variable(7).value_string(), "(Variable not found)");
}

TEST(ExportedMessageTest, KeyValuePairsAndTheirWireForm) {
  RegisteredTextList documented("kv_doc", "1", EV_DOC("Doc"));
  FunctionExporter exporter([](expvar::ListProto* list) {
    expvar::AddString("kv_text", "a b", list);
    list->add_variable()->set_name("kv_novalue");
  });
  expvar::RegisterVariableExporter scoped(&exporter, false);
  const std::vector<std::string> names = {"kv_doc", "kv_text", "kv_novalue",
                                          "kv_missing"};

  EV_KeyValueList pairs;
  EXPECT_FALSE(ExportedVariableList::ExtractSelected(names, &pairs));
  ASSERT_EQ(pairs.pair_size(), 3);
  EXPECT_EQ(pairs.pair(0).key(), "kv_doc");
  EXPECT_EQ(pairs.pair(0).value(), "1");
  EXPECT_FALSE(pairs.pair(0).has_docstring());
  EXPECT_EQ(pairs.pair(1).value(), "\"a b\"");
  EXPECT_EQ(pairs.pair(2).key(), "kv_missing");
  EXPECT_EQ(pairs.pair(2).value(), "(Variable not found)");

  IOBuffer out(1024, 16, 0);
  out.Append("prefix");
  EXPECT_FALSE(ExportedVariableList::PrintSelectedToPB(names, &out));
  EXPECT_EQ(out.ToString(), "prefix" + pairs.SerializeAsString());

  out.Clear();
  ExportedVariableList::PrintAllToPB(&out, kDoc);
  EV_KeyValueList docs;
  ASSERT_TRUE(docs.ParseFromString(out.ToString()));
  ASSERT_EQ(docs.pair_size(), 1);
  EXPECT_EQ(docs.pair(0).key(), "kv_doc");
  EXPECT_EQ(docs.pair(0).value(), "");
  EXPECT_EQ(docs.pair(0).docstring(), documented.docstring());
}

}  // namespace
