// Acronyms in every form a text writes them, in several positions and
// kinds of sentence, both ways, through lingoweave-translate and
// lingoweave-localize (a file of strings and a template): alone, before a
// state word, a colon or inside brackets, between stars, after an
// accelerator mark, joined to a code by a slash or a hyphen. Each comes out
// once as written, never as a sense of its small letters nor as the
// expansion the package holds ("KT": "Kilotonne", "GW": "Guinea-Bissau").
// The acronyms, frames and judges are this test's own.
#include <functional>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "examples/localize/programs_run_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {
namespace acronym_forms {

using ::lingoweave::examples::program_testing::WholeOccurrences;
using programs_run::FaultedOutputs;
using programs_run::JudgedLine;

// Acronyms of two capitals whose small letters the package reads as a
// word or that it expands, with the words a reading of them would give.
struct Acronym {
  std::string letters;
  std::vector<std::string> misread;
};

std::vector<Acronym> Acronyms(bool english) {
  if (english) {
    return {{"KT", {"Kilotonne", "KILOTONNE"}},
            {"HO", {"Nutte", "NUTTE"}},
            {"WT", {"Gewicht", "GEWICHT"}}};
  }
  return {{"GW", {"Guinea"}}, {"KH", {"Cambodia"}}, {"RO", {"Romania"}}};
}

// Frames: "<A>" is the acronym as the frame writes it, "<K>" what must come
// out once as written (the acronym with what joins it). A state word after
// it is a state, which comes out as the target's (`state`).
struct Frame {
  std::string source;
  std::string kept;
  std::string state;
};

std::vector<Frame> Frames(bool english) {
  if (english) {
    return {{"<A>", "<A>", ""},
            {"<A> on", "<A>", "an"},
            {"<A> off", "<A>", "aus"},
            {"<A>: %s", "<A>:", ""},
            {"The value (<A>) is wrong.", "(<A>)", ""},
            {"The panel shows *<A>* now.", "*<A>*", ""},
            {"Open &<A> settings", "&<A>", ""},
            {"<A>/QZ7 is ready.", "<A>/QZ7", ""},
            {"Use QZ7-<A> now.", "QZ7-<A>", ""},
            {"<A> is ready.", "<A>", ""},
            {"The code is <A>.", "<A>", ""}};
  }
  return {{"<A>", "<A>", ""},
          {"<A> an", "<A>", "on"},
          {"<A> aus", "<A>", "off"},
          {"<A>: %s", "<A>:", ""},
          {"Der Wert (<A>) ist falsch.", "(<A>)", ""},
          {"Die Anzeige zeigt *<A>*.", "*<A>*", ""},
          {"Protokoll f\u00fcr &<A> anzeigen", "&<A>", ""},
          {"<A>/QZ7 ist bereit.", "<A>/QZ7", ""},
          {"Jetzt QZ7-<A> verwenden.", "QZ7-<A>", ""},
          {"<A> ist bereit.", "<A>", ""},
          {"Der Code ist <A>.", "<A>", ""}};
}

// A line and the judge of what comes out of it; the judge says what is
// wrong, or "".
// The judge of a frame filled with an acronym: what it keeps stands once
// as written, no misreading stands, the state word stands.
std::function<std::string(const std::string&)> KeptJudge(std::string kept, std::string state,
                                                         std::vector<std::string> misread) {
  return [kept, state, misread](const std::string& out) {
    if (WholeOccurrences(out, kept) != 1) return absl::StrCat("\"", kept, "\" not kept once");
    for (const std::string& word : misread) {
      if (absl::StrContains(out, word)) return absl::StrCat("read as \"", word, "\"");
    }
    if (!state.empty() && WholeOccurrences(out, state) != 1) {
      return absl::StrCat("no state \"", state, "\"");
    }
    return std::string();
  };
}

std::vector<JudgedLine> Lines(bool english) {
  std::vector<JudgedLine> lines;
  for (const Acronym& acronym : Acronyms(english)) {
    for (const Frame& frame : Frames(english)) {
      const auto fill = [&](const std::string& text) {
        return absl::StrReplaceAll(text, {{"<A>", acronym.letters}});
      };
      lines.push_back(
          {fill(frame.source), KeptJudge(fill(frame.kept), frame.state, acronym.misread)});
    }
  }
  return lines;
}

TEST(AcronymsPropertyTest, EveryAcronymFormComesOutAsWritten) {
  for (const bool english : {true, false}) {
    const std::vector<JudgedLine> lines = Lines(english);
    std::string failure;
    const std::vector<std::string> wrong =
        FaultedOutputs(english ? "en" : "de", lines, &failure);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << 3 * lines.size() << " outputs from "
                               << (english ? "English" : "German") << ":\n"
                               << absl::StrJoin(wrong, "\n");
  }
}

// The judges pass what is right and name what is wrong.
TEST(AcronymsPropertyTest, JudgesTellKeptFromRead) {
  const auto judge = KeptJudge("KT", "an", {"Kilotonne"});
  EXPECT_EQ(judge("KT an"), "");
  EXPECT_NE(judge("Kilotonne an"), "");
  EXPECT_NE(judge("KT auf"), "");
  EXPECT_NE(judge("KTX an"), "");
  EXPECT_EQ(KeptJudge("&KT", "", {})("&KT-Einstellungen öffnen"), "");
  EXPECT_NE(KeptJudge("KT/PAU", "", {})("KILOTONNE/PAU"), "");
}

}  // namespace acronym_forms
}  // namespace
}  // namespace lingoweave::localize
