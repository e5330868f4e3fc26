#include "tools/bilingual_dictionary/dictionary_writer.h"

#include <sstream>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "flatbuffers/flatbuffers.h"
#include "marisa/agent.h"
#include "marisa/exception.h"
#include "marisa/iostream.h"
#include "marisa/keyset.h"
#include "marisa/trie.h"
#include "translating/offline/dictionary/bidirection_dictionary_generated.h"
#include "translating/offline/dictionary/part_of_speech.pb.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace dictionary {
namespace {

// A trie over the distinct phrases, its image, and each phrase's key id.
struct BuiltTrie {
  std::string image;
  absl::flat_hash_map<std::string, int32_t> ids;
};

absl::StatusOr<BuiltTrie> BuildTrie(const std::vector<std::string>& phrases) {
  BuiltTrie built;
  try {
    marisa::Keyset keyset;
    for (const std::string& phrase : phrases) {
      keyset.push_back(phrase.data(), phrase.size());
    }
    marisa::Trie trie;
    trie.build(keyset);
    marisa::Agent agent;
    for (const std::string& phrase : phrases) {
      agent.set_query(phrase.data(), phrase.size());
      if (!trie.lookup(agent)) {
        return util::InternalErrorBuilder() << "Phrase lost by the trie: "
                                            << phrase;
      }
      built.ids[phrase] = static_cast<int32_t>(agent.key().id());
    }
    std::ostringstream image;
    marisa::write(image, trie);
    built.image = image.str();
  } catch (const marisa::Exception& e) {
    return util::InternalErrorBuilder() << "Cannot build trie: " << e.what();
  }
  return built;
}

// One direction: `source_of` and `target_of` pick the entry's phrases.
template <typename SourceOf, typename TargetOf>
absl::StatusOr<MappingVectors> BuildMapping(
    const std::vector<DictionaryEntry>& entries, const BuiltTrie& source_trie,
    const BuiltTrie& target_trie, SourceOf source_of, TargetOf target_of) {
  // Runs in order of first appearance of their source phrase.
  std::vector<std::string> order;
  absl::flat_hash_map<std::string, std::vector<const DictionaryEntry*>> runs;
  for (const DictionaryEntry& entry : entries) {
    auto [it, inserted] = runs.try_emplace(source_of(entry));
    if (inserted) order.push_back(source_of(entry));
    it->second.push_back(&entry);
  }
  MappingVectors mapping;
  mapping.starts.assign(source_trie.ids.size(), 0);
  mapping.counts.assign(source_trie.ids.size(), 0);
  for (const std::string& source : order) {
    const std::vector<const DictionaryEntry*>& run = runs[source];
    if (run.size() > 255) {
      return util::InvalidArgumentErrorBuilder()
             << "More than 255 entries for the phrase: " << source;
    }
    const int32_t id = source_trie.ids.at(source);
    mapping.starts[id] = static_cast<uint32_t>(mapping.phrase_encodings.size());
    mapping.counts[id] = static_cast<uint8_t>(run.size());
    for (const DictionaryEntry* entry : run) {
      mapping.phrase_encodings.push_back(target_trie.ids.at(target_of(*entry)));
      mapping.parts_of_speech.push_back(
          static_cast<uint8_t>(entry->part_of_speech));
    }
  }
  return mapping;
}

std::vector<std::string> Distinct(const std::vector<DictionaryEntry>& entries,
                                  std::string DictionaryEntry::*phrase) {
  std::vector<std::string> distinct;
  absl::flat_hash_map<std::string, bool> seen;
  for (const DictionaryEntry& entry : entries) {
    if (seen.emplace(entry.*phrase, true).second) {
      distinct.push_back(entry.*phrase);
    }
  }
  return distinct;
}

flatbuffers::Offset<IndexAndContentVectorFb> WriteMapping(
    flatbuffers::FlatBufferBuilder* builder, const MappingVectors& mapping) {
  auto index = CreateIndexVectorFb(*builder,
                                   builder->CreateVector(mapping.starts),
                                   builder->CreateVector(mapping.counts));
  auto content = CreateContentVectorFb(
      *builder, builder->CreateVector(mapping.phrase_encodings),
      builder->CreateVector(mapping.parts_of_speech));
  return CreateIndexAndContentVectorFb(*builder, index, content);
}

flatbuffers::Offset<flatbuffers::Vector<uint8_t>> WriteTrie(
    flatbuffers::FlatBufferBuilder* builder, const std::string& image) {
  // marisa reads its arrays in place: keep them 8-byte aligned.
  builder->ForceVectorAlignment(image.size(), sizeof(uint8_t), 8);
  return builder->CreateVector(reinterpret_cast<const uint8_t*>(image.data()),
                               image.size());
}

}  // namespace

absl::StatusOr<DictionaryContents> BuildDictionaryContents(
    absl::string_view x_lang_code, absl::string_view y_lang_code,
    absl::string_view build_date, const std::vector<DictionaryEntry>& entries) {
  ASSIGN_OR_RETURN(BuiltTrie x_trie,
                   BuildTrie(Distinct(entries, &DictionaryEntry::x_phrase)));
  ASSIGN_OR_RETURN(BuiltTrie y_trie,
                   BuildTrie(Distinct(entries, &DictionaryEntry::y_phrase)));
  auto x_of = [](const DictionaryEntry& e) { return e.x_phrase; };
  auto y_of = [](const DictionaryEntry& e) { return e.y_phrase; };
  DictionaryContents contents;
  contents.x_lang_code = std::string(x_lang_code);
  contents.y_lang_code = std::string(y_lang_code);
  contents.build_date = std::string(build_date);
  ASSIGN_OR_RETURN(contents.x_to_y,
                   BuildMapping(entries, x_trie, y_trie, x_of, y_of));
  ASSIGN_OR_RETURN(contents.y_to_x,
                   BuildMapping(entries, y_trie, x_trie, y_of, x_of));
  contents.x_trie = std::move(x_trie.image);
  contents.y_trie = std::move(y_trie.image);
  return contents;
}

std::string SerializeDictionary(const DictionaryContents& contents) {
  flatbuffers::FlatBufferBuilder builder;
  auto optional_string = [&builder](const absl::optional<std::string>& s) {
    return s ? builder.CreateString(*s) : flatbuffers::Offset<flatbuffers::String>();
  };
  const auto x_trie = contents.x_trie ? WriteTrie(&builder, *contents.x_trie)
                                      : flatbuffers::Offset<flatbuffers::Vector<uint8_t>>();
  const auto y_trie = contents.y_trie ? WriteTrie(&builder, *contents.y_trie)
                                      : flatbuffers::Offset<flatbuffers::Vector<uint8_t>>();
  const auto x_to_y = contents.x_to_y ? WriteMapping(&builder, *contents.x_to_y)
                                      : flatbuffers::Offset<IndexAndContentVectorFb>();
  const auto y_to_x = contents.y_to_x ? WriteMapping(&builder, *contents.y_to_x)
                                      : flatbuffers::Offset<IndexAndContentVectorFb>();
  const auto x_code = optional_string(contents.x_lang_code);
  const auto y_code = optional_string(contents.y_lang_code);
  const auto build_date = optional_string(contents.build_date);
  auto root = CreateBiDirectionDictionaryFb(
      builder, /*spare_text_a=*/0, x_code, y_code, x_trie, y_trie, x_to_y,
      y_to_x, build_date);
  FinishBiDirectionDictionaryFbBuffer(builder, root);
  return std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()),
                     builder.GetSize());
}

absl::StatusOr<std::vector<DictionaryEntry>> ParseDictionaryLines(
    absl::string_view text) {
  std::vector<DictionaryEntry> entries;
  int line_number = 0;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++line_number;
    absl::ConsumeSuffix(&line, "\r");
    if (line.empty()) continue;
    const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    if (fields.size() != 3) {
      return util::InvalidArgumentErrorBuilder()
             << "Line " << line_number
             << ": expected \"X phrase<TAB>Y phrase<TAB>part of speech\"";
    }
    nlp_lex::PartOfSpeech pos;
    if (!nlp_lex::PartOfSpeech_Parse(std::string(fields[2]), &pos)) {
      return util::InvalidArgumentErrorBuilder()
             << "Line " << line_number << ": unknown part of speech \""
             << fields[2] << "\"";
    }
    entries.push_back({std::string(fields[0]), std::string(fields[1]), pos});
  }
  return entries;
}

}  // namespace dictionary
}  // namespace offline
}  // namespace translating
