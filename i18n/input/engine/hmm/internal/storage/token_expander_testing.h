// Small token expanders for tests, fuzz seeds and benchmarks: the direct
// mapping expander from its tables, the in-memory expander from entries,
// and both as the data manager reads them (behind their name header).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_TESTING_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/direct_mapping_token_expander.h"
#include "i18n/input/engine/hmm/internal/storage/in_memory_token_expander.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/hmm/proto/token_expander_metadata.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_expander_testing {

struct TestExpanderOptions {
  proto::TokenExpansionType type = proto::INITIAL;
  int language_id = kAnyLanguage;
  int category = kAnyTokenCategory;
  bool pass_through_unmapped = false;
};

// The direct mapping expander's tables as plain values; the tables need
// not agree (for expanders that must refuse what they reach).
struct DirectMappingTables {
  std::vector<uint64_t> key_ids;
  std::vector<uint32_t> start_positions;
  std::vector<uint64_t> target_ids;
  std::string score_bytes;
  std::vector<bool> is_secondary_index;
};

std::unique_ptr<DirectMappingTokenExpander> MakeDirectMappingExpander(
    const DirectMappingTables& tables,
    const TestExpanderOptions& options = TestExpanderOptions());

std::unique_ptr<InMemoryTokenExpander> MakeInMemoryExpander(
    const std::vector<TokenExpanderBuilderInterface::Entry>& entries,
    const TestExpanderOptions& options = TestExpanderOptions());

// What the expander stores, behind the name header of its class.
std::string ExpanderBytesWithNameHeader(const TokenExpanderInterface& expander);
// Those bytes as data of type TOKEN_EXPANDER_DICTIONARY_DATA.
DataInfo ExpanderData(const TokenExpanderInterface& expander);
// A token-expander setting: a serialized DataIdList.
std::string ExpanderSetting(const std::vector<std::string>& data_ids);

// A token of category 0 and language 26 unless given.
TokenValue TestToken(uint64_t token_id, int16_t language = kAnyLanguage);

struct ExpanderIteratorDestroyer {
  void operator()(TokenExpanderInterface::Iterator* iterator) const {
    if (iterator != nullptr) iterator->Destroy();
  }
};
using ExpanderIteratorPtr =
    std::unique_ptr<TokenExpanderInterface::Iterator, ExpanderIteratorDestroyer>;

// One produced token as an iterator's Get wrote it.
struct Expansion {
  bool operator==(const Expansion& other) const;

  uint64_t token_id = 0;
  int16_t language = kAnyLanguage;
  float score = 0;
};
std::ostream& operator<<(std::ostream& out, const Expansion& expansion);

// What the iterator produces for `source`, each Get into a fresh value;
// empty when Reset refuses the source (`*taken` false then).
std::vector<Expansion> ExpandToken(TokenExpanderInterface::Iterator* iterator,
                                   const TokenValue& source,
                                   bool* taken = nullptr);

}  // namespace token_expander_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_TESTING_H_
