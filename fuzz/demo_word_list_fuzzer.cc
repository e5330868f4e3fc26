// The demo package's word list: a list that parses prints back to text that
// parses to the same headwords, and the package built from it passes every
// file and segment check, also with the list laid over itself as
// whole-input answers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"
#include "tools/demo_package/demo_package.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

std::string Print(const md::demo::WordList& list) {
  std::string text;
  for (const auto& [language, headwords] : list) {
    for (const md::demo::Headword& headword : headwords) {
      text += language + "\t=\t" + headword.key + "\t" +
              headword.answer.part_of_speech + "\t" +
              headword.answer.translation + "\n";
      for (const md::demo::Sense& sense : headword.further) {
        text += language + "\t+\t" + headword.key + "\t" +
                sense.part_of_speech + "\t" + sense.translation + "\n";
      }
      for (const md::demo::Sense& sense : headword.candidates) {
        text += language + "\t~\t" + headword.key + "\t" +
                sense.part_of_speech + "\t" + sense.translation + "\n";
      }
    }
  }
  return text;
}

bool SameList(const md::demo::WordList& a, const md::demo::WordList& b) {
  return Print(a) == Print(b);
}

void CheckPackage(const md::demo::WordList& list) {
  auto files = md::demo::BuildPackage(list);
  CHECK(files.ok()) << files.status();
  for (const std::string* file :
       {&files->from_en, &files->from_de, &files->update}) {
    md::writer::DictionaryFiles dictionary;
    dictionary.Add(files->both);
    dictionary.Add(*file);
    const std::vector<md::MemoryArea> areas = dictionary.areas();
    CHECK(md::SanityCheckFiles(areas));
    CHECK(md::SanityCrossCheckFiles(areas));
    std::vector<md::SegmentArea> segments;
    CHECK(md::ExtractSegments(areas, &segments));
    CHECK(md::SanityCheckSegments(segments));
    CHECK(md::SanityCrossCheckSegments(segments));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto list = md::demo::ParseWordList(text);
  if (!list.ok()) return 0;
  auto again = md::demo::ParseWordList(Print(*list));
  CHECK(again.ok()) << again.status();
  CHECK(SameList(*list, *again));
  CheckPackage(*list);
  md::demo::WordList laid = *list;
  if (md::demo::AddWholeInputAnswers(*list, &laid).ok()) CheckPackage(laid);
  return 0;
}
