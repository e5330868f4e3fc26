#include "i18n/input/engine/hmm/internal/storage/korean_pronunciation_generator.h"

#include <cstddef>
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "i18n/input/engine/lib/internal/string_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kKoreanPronunciationGeneratorRegistration =
    RegisterInputNormalizer<KoreanPronunciationGenerator>(
        KoreanPronunciationGenerator::kClassName, __FILE__);

constexpr int kFirstPronouncedSyllable = 0xAC00;
constexpr int kLastPronouncedSyllable = 0xD7A3;
constexpr int kSyllablesPerInitial = 588;
constexpr int kFinalsPerVowel = 28;
// The syllables whose initial is the silent one.
constexpr int kFirstSilentInitialSyllable = 0xC544;
constexpr int kLastSilentInitialSyllable = 0xC78F;

// Empty entries emit nothing.
constexpr const char* kInitialSounds[19] = {
    "g_", "kk_", "n_", "d_",  "tt_", "r_", "m_", "b_", "pp_", "s_",
    "ss_", "",   "j_", "jj_", "ch_", "k_", "t_", "p_", "h_"};
constexpr const char* kVowelSounds[21] = {
    "a_",  "ae_", "ya_", "yae_", "eo_", "e_",  "yeo_", "ye_", "o_",  "wa_", "wae_",
    "oe_", "yo_", "u_",  "wo_",  "we_", "wi_", "yu_",  "eu_", "ui_", "i_"};
// By final index 0 to 27; the double finals have no sound (empty).
constexpr const char* kPlainFinalSounds[28] = {
    "",   "k_", "k_", "",   "n_", "",   "",   "t_",  "l_", "",
    "",   "",   "",   "",   "",   "",   "m_", "p_",  "",   "t_",
    "t_", "ng_", "t_", "t_", "k_", "t_", "p_", "t_"};
constexpr const char* kCarriedFinalSounds[28] = {
    "",   "g_",  "kk_", "",   "n_", "",   "",   "d_", "r_", "",
    "",   "",    "",    "",   "",   "",   "m_", "b_", "",   "s_",
    "ss_", "ng_", "j_", "ch_", "k_", "t_", "p_", "h_"};

}  // namespace

std::string KoreanPronunciationGenerator::NormalizeInput(
    const std::string& input) const {
  std::vector<std::string> tokens;
  if (!GetKoreanPronunciation(input, &tokens)) return std::string();
  return absl::StrJoin(tokens, " ");
}

bool KoreanPronunciationGenerator::GetKoreanPronunciation(
    const std::string& input, std::vector<std::string>* tokens) {
  tokens->clear();
  std::vector<int> code_points;
  string_utils::SplitToUnicodePoints(input, &code_points);
  for (size_t i = 0; i < code_points.size(); ++i) {
    const int code_point = code_points[i];
    if (code_point < kFirstPronouncedSyllable ||
        code_point > kLastPronouncedSyllable) {
      tokens->push_back(string_utils::Char32ToUtf8String(code_point));
      continue;
    }
    const int offset = code_point - kFirstPronouncedSyllable;
    const char* const initial = kInitialSounds[offset / kSyllablesPerInitial];
    if (*initial != '\0') tokens->push_back(initial);
    tokens->push_back(
        kVowelSounds[offset % kSyllablesPerInitial / kFinalsPerVowel]);
    const int final_index = offset % kFinalsPerVowel;
    if (final_index == 0) continue;
    if (*kPlainFinalSounds[final_index] == '\0') return false;
    const bool carried = i + 1 < code_points.size() &&
                         IsStartedWithNoSoundJamo(code_points[i + 1]);
    tokens->push_back(carried ? kCarriedFinalSounds[final_index]
                              : kPlainFinalSounds[final_index]);
  }
  return true;
}

bool KoreanPronunciationGenerator::IsStartedWithNoSoundJamo(int code_point) {
  return code_point >= kFirstSilentInitialSyllable &&
         code_point <= kLastSilentInitialSyllable;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
