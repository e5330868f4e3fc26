// What token expanders are built from: each source token id with its
// targets, in the order they are to be produced, and one score per target.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_BUILDER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_BUILDER_INTERFACE_H_

#include <cstdint>
#include <vector>

namespace i18n_input {
namespace engine {
namespace hmm {

class TokenExpanderBuilderInterface {
 public:
  struct Entry {
    // Entries order by source id alone.
    bool operator<(const Entry& other) const { return from_id < other.from_id; }

    uint64_t from_id = 0;
    std::vector<uint64_t> to_ids;
    std::vector<float> conditional_scores;
  };
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_BUILDER_INTERFACE_H_
