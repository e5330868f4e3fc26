#include "i18n/input/engine/hmm/internal/storage/token_expander_testing.h"

#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_expander_testing {

std::unique_ptr<DirectMappingTokenExpander> MakeDirectMappingExpander(
    const DirectMappingTables& tables, const TestExpanderOptions& options) {
  return std::make_unique<DirectMappingTokenExpander>(
      options.type, options.language_id, options.category,
      options.pass_through_unmapped, new FlatVector<64>(tables.key_ids),
      new FlatVector<32>(tables.start_positions),
      new FlatVector<64>(tables.target_ids),
      engine_testing::ChunkOfBytes(tables.score_bytes),
      tables.is_secondary_index);
}

std::unique_ptr<InMemoryTokenExpander> MakeInMemoryExpander(
    const std::vector<TokenExpanderBuilderInterface::Entry>& entries,
    const TestExpanderOptions& options) {
  return std::make_unique<InMemoryTokenExpander>(
      options.type, options.language_id, options.category,
      options.pass_through_unmapped, entries);
}

std::string ExpanderBytesWithNameHeader(
    const TokenExpanderInterface& expander) {
  return engine_testing::StoredBytesWithNameHeader(expander);
}

DataInfo ExpanderData(const TokenExpanderInterface& expander) {
  return DataInfo(
      proto::TOKEN_EXPANDER_DICTIONARY_DATA,
      engine_testing::ChunkOfBytes(ExpanderBytesWithNameHeader(expander)));
}

std::string ExpanderSetting(const std::vector<std::string>& data_ids) {
  proto::DataIdList list;
  for (const std::string& id : data_ids) list.add_data_id(id);
  return list.SerializeAsString();
}

TokenValue TestToken(uint64_t token_id, int16_t language) {
  TokenValue value;
  value.token_id = token_id;
  value.language = language;
  return value;
}

bool Expansion::operator==(const Expansion& other) const {
  return token_id == other.token_id && language == other.language &&
         score == other.score;
}

std::ostream& operator<<(std::ostream& out, const Expansion& expansion) {
  return out << "{0x" << std::hex << expansion.token_id << std::dec << ", "
             << expansion.language << ", " << expansion.score << "}";
}

std::vector<Expansion> ExpandToken(TokenExpanderInterface::Iterator* iterator,
                                   const TokenValue& source, bool* taken) {
  std::vector<Expansion> expansions;
  const bool reset = iterator->Reset(source);
  if (taken != nullptr) *taken = reset;
  if (!reset) return expansions;
  for (; !iterator->Done(); iterator->Next()) {
    TokenValue value;
    Expansion expansion;
    if (!iterator->Get(&value, &expansion.score)) break;
    expansion.token_id = value.token_id;
    expansion.language = value.language;
    expansions.push_back(expansion);
  }
  return expansions;
}

}  // namespace token_expander_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
