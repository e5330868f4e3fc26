#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary_testing.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "absl/log/check.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/korean_jamo_combiner.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_data.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace korean_token_dictionary_testing {
namespace {

// Compatibility jamo in the order of the syllable indexes.
constexpr uint16_t kTestInitials[19] = {
    0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
    0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
    0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr uint16_t kTestFinals[28] = {
    0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136,
    0x3137, 0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E,
    0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146,
    0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr uint16_t kFirstTestVowel = 0x314F;
constexpr uint16_t kLastTestVowel = 0x3163;

// Index of the jamo in the table; -1 when absent.
template <size_t N>
int TestJamoIndex(const uint16_t (&table)[N], uint16_t jamo) {
  const auto found = std::find(std::begin(table), std::end(table), jamo);
  return found == std::end(table) || jamo == 0
             ? -1
             : static_cast<int>(found - std::begin(table));
}

class TestKoreanComposition : public KoreanTokenData::Composition {
 public:
  TestKoreanComposition(const KoreanJamoCombiner* initials,
                        const KoreanJamoCombiner* medials,
                        const KoreanJamoCombiner* finals, int32_t category)
      : initials_(initials),
        medials_(medials),
        finals_(finals),
        category_(category) {}

  std::unique_ptr<Composition> Clone() const override {
    return std::make_unique<TestKoreanComposition>(*this);
  }

  // A jamo that does not join the syllable starts a new one.
  void PushInput(const TokenDictBFSIteratorInput& input) override {
    uint32_t code_point = 0;
    if (!token_coding_utils::SingleCodePointOf(input.text, &code_point) ||
        code_point > 0xFFFF) {
      return;
    }
    const uint16_t jamo = static_cast<uint16_t>(code_point);
    const bool is_vowel = jamo >= kFirstTestVowel && jamo <= kLastTestVowel;
    uint16_t combined = 0;
    if (is_vowel) {
      if (vowel_ == 0 && initial_ != 0) {
        vowel_ = jamo;
      } else if (vowel_ != 0 && final_ == 0 &&
                 medials_->Combine(vowel_, jamo, &combined)) {
        vowel_ = combined;
      } else {
        Restart(0, jamo);
      }
    } else if (vowel_ == 0) {
      if (initial_ != 0 && initials_->Combine(initial_, jamo, &combined)) {
        initial_ = combined;
      } else {
        Restart(jamo, 0);
      }
    } else if (final_ == 0 && TestJamoIndex(kTestFinals, jamo) > 0) {
      final_ = jamo;
    } else if (final_ != 0 && finals_->Combine(final_, jamo, &combined)) {
      final_ = combined;
    } else {
      Restart(jamo, 0);
    }
    if (path_.empty()) start_vertex_ = input.start_vertex;
    lib::lattice::EdgeStub edge;
    edge.vertex = input.end_vertex;
    edge.index = input.edge_index;
    path_.insert(path_.begin(), edge);
    weight_ += input.weight;
  }

  uint64_t GetTokenID(int /*index*/) const override {
    return ComposedCodePoint() | TokenCategoryBits(category_);
  }

  std::string GetEncodedString(int index) const override {
    std::string text;
    GetEncodedStringFromTokenID(GetTokenID(index), &text);
    return text;
  }

  bool GetReversedLatticeEdgePath(
      int index, std::vector<lib::lattice::EdgeStub>* path) const override {
    if (index > 1) return false;
    *path = path_;
    return true;
  }

  bool GetPathRange(int index, lib::lattice::Range* range) const override {
    if (index > 1 || path_.empty()) return false;
    range->start = start_vertex_;
    range->end = path_.front().vertex;
    return true;
  }

  bool GetPathWeight(int index, float* weight) const override {
    if (index > 1) return false;
    *weight = weight_;
    return true;
  }

  bool GetEncodedStringFromTokenID(uint64_t token_id,
                                   std::string* encoded) const override {
    return token_coding_utils::CodePointTokenText(token_id, encoded);
  }

  bool GetTokenStringFromTokenID(uint64_t token_id,
                                 std::string* text) const override {
    return token_coding_utils::CodePointTokenText(token_id, text);
  }

 private:
  void Restart(uint16_t initial, uint16_t vowel) {
    initial_ = initial;
    vowel_ = vowel;
    final_ = 0;
    path_.clear();
    weight_ = 0;
  }

  // The syllable, or the lone jamo typed so far (0 for none).
  uint32_t ComposedCodePoint() const {
    const int initial = TestJamoIndex(kTestInitials, initial_);
    if (initial < 0 || vowel_ == 0) return initial_ != 0 ? initial_ : vowel_;
    const int final_index = std::max(0, TestJamoIndex(kTestFinals, final_));
    return 0xAC00 +
           (initial * 21 + (vowel_ - kFirstTestVowel)) * 28 + final_index;
  }

  const KoreanJamoCombiner* initials_;
  const KoreanJamoCombiner* medials_;
  const KoreanJamoCombiner* finals_;
  int32_t category_;
  uint16_t initial_ = 0;
  uint16_t vowel_ = 0;
  uint16_t final_ = 0;
  int32_t start_vertex_ = 0;
  std::vector<lib::lattice::EdgeStub> path_;  // the last edge first
  float weight_ = 0;
};

KoreanTokenData::Composition* NewTestKoreanComposition(
    const KoreanJamoCombiner* initials, const KoreanJamoCombiner* medials,
    const KoreanJamoCombiner* finals, int32_t category,
    int32_t /*input_mode*/) {
  return new TestKoreanComposition(initials, medials, finals, category);
}

}  // namespace

std::unique_ptr<KoreanTokenDictionary> MakeKoreanTokenDictionary(
    const std::vector<token_dictionary_testing::TestToken>& tokens,
    int32_t category, int32_t language, bool reversed_keys) {
  token_dictionary_testing::TokenDictionaryParts parts;
  if (!token_dictionary_testing::BuildTokenDictionaryParts(tokens, &parts)) {
    return nullptr;
  }
  auto dictionary = std::make_unique<KoreanTokenDictionary>(
      category, language, reversed_keys, parts.trie.release(),
      new FlatVector<64>(parts.payloads), new FlatVector<32>(parts.node_ids));
  if (!dictionary->loaded()) return nullptr;
  return dictionary;
}

ScopedTestKoreanComposition::ScopedTestKoreanComposition() {
  CHECK(util_registration::internal::GetRegistry<
            KoreanTokenData::CompositionRegisterer::Creator>()
            ->Insert(KoreanTokenData::kCompositionName,
                     NewPermanentCallback(&NewTestKoreanComposition),
                     __FILE__))
      << "A Korean composition is registered already.";
}

ScopedTestKoreanComposition::~ScopedTestKoreanComposition() {
  delete static_cast<KoreanTokenData::CompositionRegisterer::Creator*>(
      util_registration::internal::GetRegistry<
          KoreanTokenData::CompositionRegisterer::Creator>()
          ->Erase(KoreanTokenData::kCompositionName));
}

}  // namespace korean_token_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
