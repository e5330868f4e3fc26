#include "tools/demo_package/demo_package.h"

#include <cstdint>
#include <set>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

namespace translating::native_app::mergeddict::demo {
namespace {

using writer::NgramRecord;
using writer::PhraseOption;
using writer::PhraseRecord;
using writer::TargetReference;

constexpr size_t kMaxKeyWords = 3;
constexpr size_t kMaxTranslationWords = 12;
// Target references keep 23 bits for the number.
constexpr uint32_t kNumberLimit = 1u << 23;
constexpr uint32_t kBuildDate = 20220421;  // the FreeDict release

// The internal form of one UTF-8 word, or false when a character is
// malformed, a control character or outside the encoding.
bool ToInternalWord(const EncodingSegment& enc, absl::string_view utf8,
                    std::string* out) {
  out->clear();
  if (utf8.empty()) return false;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    int length = 0;
    int code_point = 0;
    if (lead < 0x80) {
      length = 1;
      code_point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code_point = lead & 0x0F;
    } else {
      return false;  // four-byte characters are outside the encodings
    }
    if (i + length > utf8.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) {
      return false;
    }
    const int code = ToInternal(enc, code_point);
    if (code <= 0 || code > 0xFF) return false;
    out->push_back(static_cast<char>(code));
    i += length;
  }
  return true;
}

bool ToInternalWords(const EncodingSegment& enc, absl::string_view text,
                     std::vector<std::string>* words) {
  words->clear();
  for (absl::string_view word : absl::StrSplit(text, ' ')) {
    std::string internal;
    if (!ToInternalWord(enc, word, &internal)) return false;
    words->push_back(std::move(internal));
  }
  return true;
}

struct InternalSense {
  std::vector<std::string> words;
  std::string tag;  // internal form of "_pos_<name>_"
};

struct InternalHeadword {
  std::vector<std::string> key;
  std::vector<InternalSense> senses;  // the answer first
};

bool ToInternalSense(const EncodingSegment& enc, const Sense& sense,
                     InternalSense* out) {
  if (!ToInternalWords(enc, sense.translation, &out->words) ||
      out->words.size() > kMaxTranslationWords) {
    return false;
  }
  return ToInternalWord(enc, absl::StrCat("_pos_", sense.part_of_speech, "_"),
                        &out->tag);
}

absl::StatusOr<std::string> BuildDirection(
    const std::string& lang_a, const std::string& lang_b,
    const std::vector<Headword>& headwords, uint16_t source_side,
    const EncodingSegment& source_encoding,
    const EncodingSegment& target_encoding) {
  const uint16_t target_side = source_side ^ 1;
  std::vector<InternalHeadword> kept;
  std::set<std::vector<std::string>> seen_keys;
  std::set<std::string> source_words;
  std::set<std::string> target_words;
  for (const Headword& headword : headwords) {
    InternalHeadword internal;
    InternalSense answer;
    if (!ToInternalWords(source_encoding, headword.key, &internal.key) ||
        internal.key.size() > kMaxKeyWords ||
        !ToInternalSense(target_encoding, headword.answer, &answer) ||
        !seen_keys.insert(internal.key).second) {
      continue;
    }
    internal.senses.push_back(std::move(answer));
    for (const Sense& sense : headword.further) {
      InternalSense further;
      if (ToInternalSense(target_encoding, sense, &further)) {
        internal.senses.push_back(std::move(further));
      }
    }
    source_words.insert(internal.key.begin(), internal.key.end());
    for (const InternalSense& sense : internal.senses) {
      target_words.insert(sense.words.begin(), sense.words.end());
      target_words.insert(sense.tag);
    }
    kept.push_back(std::move(internal));
  }

  auto source = writer::WordBody(kSegSourceOnlyWordsLangA + source_side, 2,
                                 source_encoding,
                                 {source_words.begin(), source_words.end()});
  if (!source.ok()) return source.status();
  auto target = writer::WordBody(kSegTargetOnlyWordsLangA + target_side, 2,
                                 target_encoding,
                                 {target_words.begin(), target_words.end()});
  if (!target.ok()) return target.status();

  // Phrases follow the target words, n-gram nodes the phrases.
  const uint32_t phrase_first = target->nextnum;
  std::vector<PhraseRecord> phrases;
  std::map<std::vector<uint32_t>, uint32_t> phrase_of_key;
  for (const InternalHeadword& headword : kept) {
    PhraseRecord record;
    for (const InternalSense& sense : headword.senses) {
      PhraseOption option;
      // Delta byte 0 adds 1: further senses cost 4089, 4090, ... so that
      // only the answer carries the whole-input code.
      option.delta_byte = 0;
      for (const std::string& word : sense.words) {
        option.targets.push_back(target->numbers.at(word));
      }
      option.targets.push_back(0);
      option.targets.push_back(target->numbers.at(sense.tag));
      record.options.push_back(std::move(option));
    }
    std::vector<uint32_t> key;
    for (const std::string& word : headword.key) {
      key.push_back(source->numbers.at(word));
    }
    phrase_of_key.emplace(std::move(key),
                          phrase_first + static_cast<uint32_t>(phrases.size()));
    phrases.push_back(std::move(record));
  }
  const uint32_t ngram_first =
      phrase_first + static_cast<uint32_t>(phrases.size());

  // One n-gram node per proper prefix of a key, with its continuations.
  std::map<std::vector<uint32_t>, std::set<uint32_t>> continuations;
  for (const auto& [key, phrase] : phrase_of_key) {
    for (size_t length = 1; length < key.size(); ++length) {
      continuations[{key.begin(), key.begin() + length}].insert(key[length]);
    }
  }
  std::map<std::vector<uint32_t>, uint32_t> node_of_prefix;
  uint32_t next_node = ngram_first;
  for (const auto& [prefix, next_words] : continuations) {
    node_of_prefix[prefix] = next_node;
    next_node += static_cast<uint32_t>(next_words.size()) + 1;
  }
  if (next_node >= kNumberLimit || source->nextnum >= kNumberLimit) {
    return absl::ResourceExhaustedError("too many words for 23-bit numbers");
  }
  // A prefix's node, else the whole-input answer of its key, else 0.
  auto reference_of = [&](const std::vector<uint32_t>& words) -> uint32_t {
    if (auto node = node_of_prefix.find(words); node != node_of_prefix.end()) {
      return node->second;
    }
    if (auto phrase = phrase_of_key.find(words); phrase != phrase_of_key.end()) {
      return TargetReference(phrase->second, kNoCost);
    }
    return 0;
  };
  std::vector<NgramRecord> ngrams;
  for (const auto& [prefix, next_words] : continuations) {
    NgramRecord record;
    if (auto phrase = phrase_of_key.find(prefix); phrase != phrase_of_key.end()) {
      record.default_reference = TargetReference(phrase->second, kNoCost);
    }
    for (uint32_t word : next_words) {
      std::vector<uint32_t> longer = prefix;
      longer.push_back(word);
      record.pairs.emplace_back(word, reference_of(longer));
    }
    ngrams.push_back(std::move(record));
  }
  std::vector<uint32_t> references(source->nextnum, 0);
  for (uint32_t number = 2; number < source->nextnum; ++number) {
    references[number] = reference_of({number});
  }

  const float slopes[4] = {1, 1, 1, 1};
  const float bases[4] = {0, 0, 0, 0};
  writer::PhraseWidths widths;
  widths.w1 = 23;
  auto phrase_segment =
      writer::PhrasesBody(kSegPhrasesLangA + target_side, phrase_first,
                          phrases, widths, writer::FloatCostMap(slopes, bases));
  if (!phrase_segment.ok()) return phrase_segment.status();
  auto ngram_segment =
      writer::NgramsBody(kSegNgramsLangA + target_side, ngram_first, ngrams,
                         23, 23, 9, nullptr);
  if (!ngram_segment.ok()) return ngram_segment.status();
  auto translates = writer::TranslatesBody(kSegTranslatesLangA + source_side,
                                           0, references, 23, 9);
  if (!translates.ok()) return translates.status();

  writer::FileWriter file(lang_a, lang_b);
  for (const writer::Segment* segment :
       {&source->segment, &*translates, &target->segment, &*phrase_segment,
        &*ngram_segment}) {
    if (absl::Status status = file.Add(*segment); !status.ok()) return status;
  }
  return file.Finish();
}

}  // namespace

absl::StatusOr<WordList> ParseWordList(absl::string_view text) {
  WordList list;
  int line_number = 0;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++line_number;
    if (line.empty()) continue;
    const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    auto error = [&](absl::string_view what) {
      return absl::InvalidArgumentError(
          absl::StrCat("word list line ", line_number, ": ", what));
    };
    if (fields.size() != 5) return error("expected five tab-separated fields");
    if (fields[0] != "en" && fields[0] != "de") {
      return error("the language is neither en nor de");
    }
    if (fields[2].empty() || fields[3].empty() || fields[4].empty()) {
      return error("empty key, part of speech or translation");
    }
    const Sense sense{std::string(fields[3]), std::string(fields[4])};
    std::vector<Headword>& headwords = list[std::string(fields[0])];
    if (fields[1] == "=") {
      headwords.push_back(Headword{std::string(fields[2]), sense, {}});
    } else if (fields[1] == "+") {
      if (headwords.empty() || headwords.back().key != fields[2]) {
        return error("a further sense without its headword");
      }
      headwords.back().further.push_back(sense);
    } else {
      return error("the kind is neither = nor +");
    }
  }
  return list;
}

absl::StatusOr<PackageFiles> BuildPackage(const WordList& words) {
  return BuildPackage(words, "de", "en");
}

absl::StatusOr<PackageFiles> BuildPackage(const WordList& words,
                                          const std::string& lang_a,
                                          const std::string& lang_b) {
  EncodingSegment german = writer::LatinOneByteEncoding();
  german.builddate = kBuildDate;
  EncodingSegment english = german;
  static const std::vector<Headword> kNone;
  auto headwords_of = [&](const std::string& language)
      -> const std::vector<Headword>& {
    auto it = words.find(language);
    return it == words.end() ? kNone : it->second;
  };

  PackageFiles files;
  writer::FileWriter both(lang_a, lang_b);
  for (const EncodingSegment* encoding : {&german, &english}) {
    auto segment = writer::EncodingBody(*encoding);
    if (!segment.ok()) return segment.status();
    if (absl::Status status = both.Add(*segment); !status.ok()) return status;
  }
  auto both_bytes = both.Finish();
  if (!both_bytes.ok()) return both_bytes.status();
  files.both = *std::move(both_bytes);

  auto from_en = BuildDirection(lang_a, lang_b, headwords_of(lang_b),
                                /*source_side=*/1,
                                english, german);
  if (!from_en.ok()) return from_en.status();
  files.from_en = *std::move(from_en);
  auto from_de = BuildDirection(lang_a, lang_b, headwords_of(lang_a),
                                /*source_side=*/0,
                                german, english);
  if (!from_de.ok()) return from_de.status();
  files.from_de = *std::move(from_de);
  auto update = writer::FileWriter(lang_a, lang_b).Finish();
  if (!update.ok()) return update.status();
  files.update = *std::move(update);
  return files;
}

absl::Status WritePackage(const PackageFiles& files,
                          const std::string& directory) {
  return WritePackage(files, directory, "de", "en");
}

absl::Status WritePackage(const PackageFiles& files,
                          const std::string& directory,
                          const std::string& lang_a,
                          const std::string& lang_b) {
  const std::string prefix =
      absl::StrCat(directory, "/merged_dict_", lang_a, "_", lang_b, "_25_");
  const std::string from_a = absl::StrCat("from_", lang_a, ".bin");
  const std::string from_b = absl::StrCat("from_", lang_b, ".bin");
  for (const auto& [suffix, bytes] :
       {std::pair<const char*, const std::string*>{"both.bin", &files.both},
        {from_b.c_str(), &files.from_en},
        {from_a.c_str(), &files.from_de},
        {"update.bin", &files.update}}) {
    if (absl::Status status = writer::WriteFileBytes(prefix + suffix, *bytes);
        !status.ok()) {
      return status;
    }
  }
  return absl::OkStatus();
}

}  // namespace translating::native_app::mergeddict::demo
