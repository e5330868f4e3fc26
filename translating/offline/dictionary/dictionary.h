// The bilingual word dictionary of a language pair, opened for one direction:
// a source word or phrase gives its target phrases grouped by part of
// speech. The file is mapped in place and shared through its handle.
//
//   ASSIGN_OR_RETURN(std::unique_ptr<Dictionary> dictionary,
//                    Dictionary::Create("en", "de", path));
//   ASSIGN_OR_RETURN(auto by_pos, dictionary->Lookup("house"));
//   // by_pos["noun"] == {"Haus", ...}
//
// Lookup and GetBuildDate are const and may run on several threads.
#ifndef TRANSLATING_OFFLINE_DICTIONARY_DICTIONARY_H_
#define TRANSLATING_OFFLINE_DICTIONARY_DICTIONARY_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "marisa/trie.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace translating {
namespace offline {
namespace dictionary {

struct IndexAndContentVectorFb;

class Dictionary {
 public:
  using FileHandle = wordferry::device::mt::embedded::FileHandle;

  // Stores its arguments; the dictionary is usable after Load.
  Dictionary(absl::string_view source_lang_code,
             absl::string_view target_lang_code,
             std::shared_ptr<const FileHandle> dictionary_file);
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  ~Dictionary();

  // Constructs and loads.
  static absl::StatusOr<std::unique_ptr<Dictionary>> Create(
      absl::string_view source_lang_code, absl::string_view target_lang_code,
      std::shared_ptr<const FileHandle> dictionary_file);
  // Maps the file at `path` read-only, then as above.
  static absl::StatusOr<std::unique_ptr<Dictionary>> Create(
      absl::string_view source_lang_code, absl::string_view target_lang_code,
      absl::string_view path);

  // Verifies the file, chooses the direction and maps both tries.
  absl::Status Load();

  // Part-of-speech name in lower case ("noun", "human_quality") to the
  // target phrases in file order. A text that is no source phrase gives an
  // empty map.
  absl::StatusOr<absl::flat_hash_map<std::string, std::vector<std::string>>>
  Lookup(absl::string_view source_text) const;

  absl::StatusOr<std::string> GetBuildDate() const;

 private:
  const std::shared_ptr<const FileHandle> dictionary_file_;
  marisa::Trie source_trie_;
  marisa::Trie target_trie_;
  const IndexAndContentVectorFb* mapping_ = nullptr;
  const std::string source_lang_code_;
  const std::string target_lang_code_;
  std::string build_date_;
};

}  // namespace dictionary
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_DICTIONARY_DICTIONARY_H_
