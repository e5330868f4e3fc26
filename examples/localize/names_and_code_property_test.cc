// Names and code stay as written: over generated lines (names_and_code_lines.h)
// both ways, through lingoweave-translate, lingoweave-localize on a file of
// strings and on a template, every code span with its placeholders, every
// name joined by hyphens and every acronym comes out byte for byte with
// its wrapper, once, in the order of the text among the placeholders, and
// an accelerator mark lands inside none of them and before no closing
// mark. The test reads the outputs itself: it finds each piece as bytes.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/localize/gettext_catalog.h"
#include "examples/localize/names_and_code_lines.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using names_and_code::GeneratedLines;
using names_and_code::NamedLine;
using ::testing::IsEmpty;

constexpr uint32_t kSeed = 235;
constexpr int kLinesOfEachKind = 80;

size_t Occurrences(absl::string_view text, absl::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != absl::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

// Why `out` does not keep what `line` wrote as it was, or "".
std::string Fault(const NamedLine& line, absl::string_view out) {
  // Each piece once, as written; the pieces and the placeholders outside
  // them in the order of the text.
  std::vector<std::pair<size_t, size_t>> in_source;  // (place, index)
  std::vector<std::pair<size_t, size_t>> in_output;
  std::vector<std::string> all = line.kept;
  all.insert(all.end(), line.placeholders.begin(), line.placeholders.end());
  std::vector<std::pair<size_t, size_t>> kept_places;  // in the output
  size_t from = 0;
  for (size_t k = 0; k < all.size(); ++k) {
    if (k < line.kept.size() && Occurrences(out, all[k]) != 1) {
      return absl::StrCat("\"", all[k], "\" is not there once as written");
    }
    const size_t source_at = line.text.find(all[k], k < line.kept.size() ? from : 0);
    if (k < line.kept.size()) from = source_at + all[k].size();
    const size_t output_at = out.find(all[k]);
    if (output_at == absl::string_view::npos) {
      return absl::StrCat("the placeholder ", all[k], " is lost");
    }
    in_source.emplace_back(source_at, k);
    in_output.emplace_back(output_at, k);
    if (k < line.kept.size()) kept_places.emplace_back(output_at, output_at + all[k].size());
  }
  std::sort(in_source.begin(), in_source.end());
  std::sort(in_output.begin(), in_output.end());
  for (size_t k = 0; k < in_source.size(); ++k) {
    if (in_source[k].second != in_output[k].second) return "the pieces changed their order";
  }
  if (line.mark == 0) return "";
  // The mark: once at most, outside the pieces, before a letter.
  size_t marks = 0;
  for (size_t at = 0; at < out.size(); ++at) {
    if (out[at] != line.mark) continue;
    bool inside = false;
    for (const auto& [begin, end] : kept_places) inside = inside || (at >= begin && at < end);
    if (inside) continue;
    ++marks;
    const unsigned char next = at + 1 < out.size() ? out[at + 1] : 0;
    // A letter: ASCII, or the first byte of Latin-1's ("&Öffnen").
    if (!((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next == 0xC3)) {
      return "the mark stands before no letter";
    }
    for (const auto& [begin, end] : kept_places) {
      if (at + 1 == begin) return "the mark is on a kept piece";
    }
  }
  return marks > 1 ? "more than one mark" : "";
}

// The outputs of the three runs for the lines of one source language.
struct Written {
  std::map<std::string, std::string> translated;
  std::map<std::string, std::string> localized;
  std::map<std::string, std::string> suggested;
  std::string failure;
};

Written RunPrograms(const std::string& from, const std::vector<NamedLine>& lines) {
  namespace bp = both_programs;
  const std::string to = from == "en" ? "de" : "en";
  Written written;
  std::vector<std::string> texts;
  for (const NamedLine& line : lines) texts.push_back(line.text);
  char pattern[] = "/tmp/lingoweave_names_and_code-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    written.failure = "cannot make a temporary directory";
    return written;
  }
  const std::string dir = pattern;
  const auto read_lines = [&dir, &texts](std::map<std::string, std::string>* into) {
    std::vector<std::string> out = absl::StrSplit(bp::ReadFileBytes(dir + "/out"), '\n');
    if (out.size() != texts.size() + 1) return false;
    for (size_t i = 0; i < texts.size(); ++i) (*into)[texts[i]] = out[i];
    return true;
  };
  const std::string input = absl::StrCat(absl::StrJoin(texts, "\n"), "\n");
  const int translated = bp::internal::RunIn(dir, LW_TRANSLATE_PROGRAM, from, to, "lines.txt",
                                             input, true);
  if ((translated != 0 && translated != 1) || !read_lines(&written.translated)) {
    absl::StrAppend(&written.failure, "lingoweave-translate: exit ", translated, ", ",
                    bp::ReadFileBytes(dir + "/err"), "; ");
  }
  const int localized =
      bp::internal::RunIn(dir, LW_LOCALIZE_PROGRAM, from, to, "strings.txt", input, false);
  const std::string localized_err = bp::ReadFileBytes(dir + "/err");
  if ((localized != 0 && localized != 1) || !read_lines(&written.localized)) {
    absl::StrAppend(&written.failure, "lingoweave-localize on strings: exit ", localized, ", ",
                    localized_err, "; ");
  }
  absl::StrAppend(&written.failure,
                  bp::ClosingCountFault(localized, localized_err,
                                        bp::ReportedLinesOf(localized_err, dir + "/strings.txt")
                                            .size()));
  std::string pot = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const std::string& text : texts) {
    pot += "\n";
    AppendField("msgid", text, "\n", "\n", &pot);
    AppendField("msgstr", "", "\n", "\n", &pot);
  }
  const int suggested =
      bp::internal::RunIn(dir, LW_LOCALIZE_PROGRAM, from, to, "strings.pot", pot, false);
  const absl::StatusOr<GettextCatalog> catalog =
      ReadGettextCatalog(bp::ReadFileBytes(dir + "/out"));
  if ((suggested != 0 && suggested != 1) || !catalog.ok()) {
    absl::StrAppend(&written.failure, "lingoweave-localize on a template: exit ", suggested, ", ",
                    bp::ReadFileBytes(dir + "/err"));
  } else {
    absl::StrAppend(&written.failure,
                    bp::ClosingCountFault(suggested, bp::ReadFileBytes(dir + "/err"),
                                          bp::ReportedEntries(*catalog)));
    for (const GettextEntry& entry : catalog->entries()) {
      const GettextMessage message = catalog->Message(entry);
      if (message.IsHeader() || message.translations.size() != 1) continue;
      // An entry left untranslated keeps its source.
      written.suggested[message.id] =
          message.translations[0].empty() ? message.id : message.translations[0];
    }
  }
  std::filesystem::remove_all(dir);
  return written;
}

class NamesAndCodePropertyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NamesAndCodePropertyTest, EveryNameSpanAndWrapperComesOutAsWritten) {
  // Each text once: a catalogue holds no msgid twice.
  std::vector<NamedLine> lines;
  std::set<std::string> seen;
  for (NamedLine& line : GeneratedLines(GetParam(), kSeed, kLinesOfEachKind)) {
    if (seen.insert(line.text).second) lines.push_back(std::move(line));
  }
  const Written written = RunPrograms(GetParam(), lines);
  ASSERT_THAT(written.failure, IsEmpty());
  const std::pair<const char*, const std::map<std::string, std::string>*> programs[] = {
      {"translator", &written.translated},
      {"localiser", &written.localized},
      {"localiser's suggestion", &written.suggested}};
  for (const auto& [program, outputs] : programs) {
    std::vector<std::string> faults;
    std::map<std::string, int> by_kind;
    for (const NamedLine& line : lines) {
      const auto found = outputs->find(line.text);
      const std::string out = found == outputs->end() ? "(missing)" : found->second;
      const std::string fault = Fault(line, out);
      if (fault.empty()) continue;
      faults.push_back(absl::StrCat(line.kind, ": ", line.text, " -> ", out, ": ", fault));
      ++by_kind[line.kind];
    }
    std::string counts;
    for (const auto& [kind, count] : by_kind) absl::StrAppend(&counts, " ", kind, ": ", count);
    EXPECT_THAT(faults, IsEmpty()) << program << ", " << faults.size() << " of " << lines.size()
                                   << " lines;" << counts << "\n"
                                   << absl::StrJoin(faults, "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, NamesAndCodePropertyTest,
                         ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
