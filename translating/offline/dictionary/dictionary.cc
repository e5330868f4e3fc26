#include "translating/offline/dictionary/dictionary.h"

#include <cstdint>
#include <utility>

#include "absl/log/log.h"
#include "absl/memory/memory.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "flatbuffers/flatbuffers.h"
#include "marisa/agent.h"
#include "marisa/exception.h"
#include "translating/offline/dictionary/bidirection_dictionary_generated.h"
#include "translating/offline/dictionary/part_of_speech.pb.h"
#include "translating/offline/dictionary/trie_image_check.h"
#include "translating/offline/stashbox/file_handle.h"
#include "util/task/contrib/status_macros/ret_check.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace dictionary {
namespace {

// Lists in verbose log lines show at most this many elements.
constexpr int kMaxLoggedElements = 100;

template <typename Container>
std::string LogList(const Container& values) {
  const size_t shown = std::min<size_t>(values.size(), kMaxLoggedElements);
  return absl::StrJoin(values.begin(), values.begin() + shown, ", ");
}

// marisa trusts the image it maps, so it is checked first; marisa reports
// errors by throwing, and none may cross our interface.
absl::Status MapTrie(const flatbuffers::Vector<uint8_t>& image,
                     absl::string_view field, marisa::Trie* trie) {
  if (absl::Status status = CheckTrieImage(image.data(), image.size());
      !status.ok()) {
    return util::InternalErrorBuilder()
           << "Cannot map " << field << ": " << status.message();
  }
  try {
    trie->map(image.data(), image.size());
  } catch (const marisa::Exception& e) {
    return util::InternalErrorBuilder()
           << "Cannot map " << field << ": " << e.what();
  }
  return absl::OkStatus();
}

absl::Status MissingField(absl::string_view field) {
  return util::InternalErrorBuilder() << "Dictionary lacks " << field << ".";
}

}  // namespace

Dictionary::Dictionary(absl::string_view source_lang_code,
                       absl::string_view target_lang_code,
                       std::shared_ptr<const FileHandle> dictionary_file)
    : dictionary_file_(std::move(dictionary_file)),
      source_lang_code_(source_lang_code),
      target_lang_code_(target_lang_code) {}

Dictionary::~Dictionary() = default;

absl::StatusOr<std::unique_ptr<Dictionary>> Dictionary::Create(
    absl::string_view source_lang_code, absl::string_view target_lang_code,
    std::shared_ptr<const FileHandle> dictionary_file) {
  auto dictionary = std::make_unique<Dictionary>(
      source_lang_code, target_lang_code, std::move(dictionary_file));
  RETURN_IF_ERROR(dictionary->Load());
  return dictionary;
}

absl::StatusOr<std::unique_ptr<Dictionary>> Dictionary::Create(
    absl::string_view source_lang_code, absl::string_view target_lang_code,
    absl::string_view path) {
  ASSIGN_OR_RETURN(std::shared_ptr<const stashbox::FileHandle> file,
                   stashbox::FileHandle::Create(path));
  return Create(source_lang_code, target_lang_code, std::move(file));
}

absl::Status Dictionary::Load() {
  const auto* bytes =
      static_cast<const uint8_t*>(dictionary_file_->data());
  const uint64_t length = dictionary_file_->length();
  if (bytes == nullptr || length >= FLATBUFFERS_MAX_BUFFER_SIZE) {
    return util::InternalErrorBuilder() << "Dictionary flatbuffer corrupted.";
  }
  flatbuffers::Verifier verifier(bytes, length, /*max_depth=*/64,
                                 /*max_tables=*/1000000,
                                 /*check_alignment=*/true);
  if (!VerifyBiDirectionDictionaryFbBuffer(verifier)) {
    return util::InternalErrorBuilder() << "Dictionary flatbuffer corrupted.";
  }
  const BiDirectionDictionaryFb* file = GetBiDirectionDictionaryFb(bytes);
  if (file->x_trie() == nullptr || file->y_trie() == nullptr) {
    return util::InternalErrorBuilder() << "Empty trie(s).";
  }
  if (file->x_lang_code() == nullptr) return MissingField("x_lang_code");
  if (file->y_lang_code() == nullptr) return MissingField("y_lang_code");

  const absl::string_view x_code(file->x_lang_code()->c_str(),
                                 file->x_lang_code()->size());
  const absl::string_view y_code(file->y_lang_code()->c_str(),
                                 file->y_lang_code()->size());
  const flatbuffers::Vector<uint8_t>* source_trie;
  const flatbuffers::Vector<uint8_t>* target_trie;
  if (x_code == source_lang_code_ && y_code == target_lang_code_) {
    source_trie = file->x_trie();
    target_trie = file->y_trie();
    mapping_ = file->x_to_y();
  } else if (x_code == target_lang_code_ && y_code == source_lang_code_) {
    source_trie = file->y_trie();
    target_trie = file->x_trie();
    mapping_ = file->y_to_x();
  } else {
    return util::InvalidArgumentErrorBuilder()
           << "source or target lang codes are not valid. source_lang_code: "
           << source_lang_code_ << " target_lang_code: " << target_lang_code_
           << " x_lang_code: " << x_code << " y_lang_code: " << y_code;
  }
  RETURN_IF_ERROR(MapTrie(*source_trie, "source trie", &source_trie_));
  RETURN_IF_ERROR(MapTrie(*target_trie, "target trie", &target_trie_));

  if (mapping_ == nullptr) {
    return util::InternalErrorBuilder()
           << "source to target mapping doesn't exist.";
  }
  const IndexVectorFb* index = mapping_->index_vector();
  const ContentVectorFb* content = mapping_->content_vector();
  if (index == nullptr) return MissingField("index_vector");
  if (content == nullptr) return MissingField("content_vector");
  if (index->starts() == nullptr) return MissingField("starts");
  if (index->counts() == nullptr) return MissingField("counts");
  if (content->phrase_encodings() == nullptr) {
    return MissingField("phrase_encodings");
  }
  if (content->parts_of_speech() == nullptr) {
    return MissingField("parts_of_speech");
  }
  if (index->starts()->size() != index->counts()->size()) {
    return util::InternalErrorBuilder() << "index vector size mismatch.";
  }
  if (content->phrase_encodings()->size() !=
      content->parts_of_speech()->size()) {
    return util::InternalErrorBuilder() << "content vector size mismatch.";
  }
  if (file->build_date() == nullptr) return MissingField("build_date");
  build_date_ = file->build_date()->str();
  return absl::OkStatus();
}

absl::StatusOr<absl::flat_hash_map<std::string, std::vector<std::string>>>
Dictionary::Lookup(absl::string_view source_text) const {
  absl::flat_hash_map<std::string, std::vector<std::string>> result;
  if (mapping_ == nullptr) {
    return util::FailedPreconditionErrorBuilder() << "Dictionary not loaded.";
  }
  try {
    marisa::Agent agent;
    agent.set_query(source_text.data(), source_text.size());
    if (!source_trie_.lookup(agent)) return result;
    const size_t source_encoding = agent.key().id();
    VLOG(1) << "source_text: " << source_text
            << " encoding: " << source_encoding;

    const IndexVectorFb& index = *mapping_->index_vector();
    const ContentVectorFb& content = *mapping_->content_vector();
    if (source_encoding >= index.starts()->size()) {
      return util::InvalidArgumentErrorBuilder()
             << "Source encoding: " << source_encoding << " is not valid.";
    }
    const uint64_t start = index.starts()->Get(source_encoding);
    const uint64_t count = index.counts()->Get(source_encoding);
    // A run of no entries is empty wherever it starts.
    if (count > 0 && start + count > content.phrase_encodings()->size()) {
      return util::OutOfRangeErrorBuilder()
             << "Looking up index greater or equal to content vector size.";
    }

    // Group the run by part of speech, keeping file order within a group.
    std::vector<std::pair<int, std::vector<int32_t>>> groups;
    for (uint64_t position = start; position < start + count; ++position) {
      const int pos = content.parts_of_speech()->Get(position);
      auto group = std::find_if(groups.begin(), groups.end(),
                                [pos](const auto& g) { return g.first == pos; });
      if (group == groups.end()) {
        groups.emplace_back(pos, std::vector<int32_t>());
        group = groups.end() - 1;
      }
      group->second.push_back(content.phrase_encodings()->Get(position));
    }
    for (const auto& [pos, encodings] : groups) {
      VLOG(1) << "pos: " << pos << " phrases: " << LogList(encodings);
    }

    for (const auto& [pos, encodings] : groups) {
      const std::string& name =
          nlp_lex::PartOfSpeech_Name(static_cast<nlp_lex::PartOfSpeech>(pos));
      if (name.empty()) {
        return util::NotFoundErrorBuilder()
               << "Cannot convert: " << pos << " to its Part of Speech Name";
      }
      std::vector<std::string>& phrases = result[absl::AsciiStrToLower(name)];
      for (const int32_t phrase_encoding : encodings) {
        RET_CHECK_GE(phrase_encoding, 0) << "Invalid target phrase encoding.";
        RET_CHECK_LT(phrase_encoding, target_trie_.size())
            << "Invalid target phrase encoding.";
        agent.set_query(static_cast<size_t>(phrase_encoding));
        target_trie_.reverse_lookup(agent);
        phrases.emplace_back(agent.key().ptr(), agent.key().length());
      }
      VLOG(1) << "pos: " << name << " phrases: " << LogList(phrases);
    }
  } catch (const marisa::Exception& e) {
    return util::InternalErrorBuilder() << "Trie lookup failed: " << e.what();
  }
  return result;
}

absl::StatusOr<std::string> Dictionary::GetBuildDate() const {
  return build_date_;
}

}  // namespace dictionary
}  // namespace offline
}  // namespace translating
