// A small dictionary for tests: segments written by the writer into one
// file, checked, and wired into a state as the state builder would for
// translating from side A (de) to side B (en).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICT_TESTING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICT_TESTING_H_

#include <memory>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tools/bilingual_dictionary/dictionary_writer.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"
#include "translating/offline/dictionary/dictionary.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace translating::native_app::mergeddict {

class TestDictionary {
 public:
  void Add(writer::Segment segment) { segments_.push_back(std::move(segment)); }

  // Builds the file, checks it and fills the state's lists.
  void Build(MergedDictState* state) {
    writer::FileWriter file("de", "en");
    for (const writer::Segment& s : segments_) ASSERT_TRUE(file.Add(s).ok());
    auto bytes = file.Finish();
    ASSERT_TRUE(bytes.ok()) << bytes.status();
    files_.Add(*bytes);
    state->files = files_.areas();
    ASSERT_TRUE(SanityCheckFiles(state->files));
    ASSERT_TRUE(ExtractSegments(state->files, &state->segments));
    state->direction = 0;
    int encodings = 0;
    for (const SegmentArea& area : state->segments) {
      auto* segment = reinterpret_cast<const GenericSegment*>(area.data);
      const uint16_t kind = segment->segment_type;
      const bool side_a = (kind & 1) == 0;
      if (kind == kSegEncoding) {
        auto* enc = reinterpret_cast<const EncodingSegment*>(area.data);
        if (encodings++ == 0) state->src_encoding = enc;
        state->trg_encoding = enc;
      } else if (kind >= 4 && kind <= 9) {
        if (side_a && kind <= 7) state->src_word_segments.push_back(segment);
        if (!side_a && kind != 7) state->trg_segments.push_back(segment);
      } else if (!side_a && kind >= 12 && kind <= 15) {
        state->trg_segments.push_back(segment);
        if (kind == kSegPhrasesLangB) {
          state->cost_map = reinterpret_cast<const CostMap*>(area.data + 48);
        }
      } else if (side_a && kind == kSegTranslatesLangA) {
        state->translates_segments.push_back(segment);
      } else if (!side_a && kind == kSegTransliterationLangB) {
        state->translit_segments.push_back(segment);
      }
    }
  }

 private:
  std::vector<writer::Segment> segments_;
  writer::DictionaryFiles files_;
};

// The segments of a small dictionary that builds: a Latin-1 encoding and
// one shared-words segment per side ("haus" on side A, "house" on side B).
inline std::vector<writer::Segment> BasicSegments() {
  std::vector<writer::Segment> segments;
  const EncodingSegment encoding = writer::LatinOneByteEncoding();
  auto enc = writer::EncodingBody(encoding);
  auto a = writer::WordBody(kSegSharedWordsLangA, 1, encoding, {"haus"});
  auto b = writer::WordBody(kSegSharedWordsLangB, 1, encoding, {"house"});
  EXPECT_TRUE(enc.ok() && a.ok() && b.ok());
  if (!enc.ok() || !a.ok() || !b.ok()) return segments;
  segments.push_back(*enc);
  segments.push_back(a->segment);
  segments.push_back(b->segment);
  return segments;
}

// A whole file of the segments, End included.
inline std::string DictionaryFile(absl::string_view lang_a,
                                  absl::string_view lang_b,
                                  const std::vector<writer::Segment>& segments) {
  writer::FileWriter file(lang_a, lang_b);
  for (const writer::Segment& s : segments) EXPECT_TRUE(file.Add(s).ok());
  auto bytes = file.Finish();
  EXPECT_TRUE(bytes.ok()) << bytes.status();
  return bytes.ok() ? *bytes : std::string();
}

// A de–en bilingual dictionary holding the entries, written with that
// dictionary's own writer.
inline std::unique_ptr<offline::dictionary::Dictionary> BilingualDictionary(
    const std::vector<offline::dictionary::DictionaryEntry>& entries) {
  auto contents = offline::dictionary::BuildDictionaryContents(
      "de", "en", "2026-12-01", entries);
  EXPECT_TRUE(contents.ok());
  auto dictionary = offline::dictionary::Dictionary::Create(
      "de", "en",
      wordferry::device::mt::embedded::StringFileHandle::Create(
          offline::dictionary::SerializeDictionary(*contents)));
  EXPECT_TRUE(dictionary.ok()) << dictionary.status();
  return *std::move(dictionary);
}

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICT_TESTING_H_
