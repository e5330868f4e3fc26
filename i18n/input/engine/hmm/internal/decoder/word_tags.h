// The tags that mark word boundaries inside input and results when the
// decoder setting asks for them.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_WORD_TAGS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_WORD_TAGS_H_

namespace i18n_input {
namespace engine {
namespace hmm {

inline constexpr char kBOWToken[] = "{";
inline constexpr char kEOWToken[] = "}";
inline constexpr char kBOWTokenChar = '{';
inline constexpr char kEOWTokenChar = '}';

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_WORD_TAGS_H_
