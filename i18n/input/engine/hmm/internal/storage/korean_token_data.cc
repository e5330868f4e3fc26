#include "i18n/input/engine/hmm/internal/storage/korean_token_data.h"

#include <memory>
#include <utility>

#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

std::unique_ptr<KoreanTokenData::Composition> NewKoreanComposition(
    const KoreanJamoCombiner* initial, const KoreanJamoCombiner* medial,
    const KoreanJamoCombiner* final, int32_t category, int32_t input_mode) {
  const util_registration::internal::Registry* const registry =
      util_registration::internal::GetRegistry<
          KoreanTokenData::CompositionRegisterer::Creator>();
  // Lookup of an unknown name is fatal.
  if (!registry->Contains(KoreanTokenData::kCompositionName)) return nullptr;
  auto* const creator =
      static_cast<KoreanTokenData::CompositionRegisterer::Creator*>(
          registry->Lookup(KoreanTokenData::kCompositionName).object);
  return std::unique_ptr<KoreanTokenData::Composition>(
      creator->Run(initial, medial, final, category, input_mode));
}

// A state of empty combiners, for the conversions that need no state.
std::unique_ptr<KoreanTokenData::Composition> NewStatelessKoreanComposition() {
  static const KoreanJamoCombiner* const kEmptyInitials =
      new KoreanJamoCombiner(KoreanJamoCombiner::kInitialJamoType);
  static const KoreanJamoCombiner* const kEmptyMedials =
      new KoreanJamoCombiner(KoreanJamoCombiner::kMedialJamoType);
  static const KoreanJamoCombiner* const kEmptyFinals =
      new KoreanJamoCombiner(KoreanJamoCombiner::kFinalJamoType);
  return NewKoreanComposition(kEmptyInitials, kEmptyMedials, kEmptyFinals,
                              /*category=*/0, /*input_mode=*/0);
}

}  // namespace

bool KoreanTokenData::IsAvailable() {
  return util_registration::internal::GetRegistry<
             CompositionRegisterer::Creator>()
      ->Contains(kCompositionName);
}

std::unique_ptr<KoreanTokenData> KoreanTokenData::Create(
    const KoreanJamoCombiner* initial, const KoreanJamoCombiner* medial,
    const KoreanJamoCombiner* final, int32_t category, int32_t input_mode) {
  std::unique_ptr<Composition> composition =
      NewKoreanComposition(initial, medial, final, category, input_mode);
  if (composition == nullptr) return nullptr;
  return std::unique_ptr<KoreanTokenData>(
      new KoreanTokenData(std::move(composition)));
}

KoreanTokenData::KoreanTokenData(std::unique_ptr<Composition> composition)
    : composition_(std::move(composition)) {}

KoreanTokenData::KoreanTokenData(const KoreanTokenData& other)
    : composition_(other.composition_->Clone()) {}

KoreanTokenData& KoreanTokenData::operator=(const KoreanTokenData& other) {
  if (this != &other) composition_ = other.composition_->Clone();
  return *this;
}

KoreanTokenData::~KoreanTokenData() = default;

void KoreanTokenData::PushInput(const TokenDictBFSIteratorInput& input) {
  composition_->PushInput(input);
}

uint64_t KoreanTokenData::GetTokenID(int index) const {
  return composition_->GetTokenID(index);
}

std::string KoreanTokenData::GetEncodedString(int index) const {
  return composition_->GetEncodedString(index);
}

bool KoreanTokenData::GetReversedLatticeEdgePath(
    int index, std::vector<lib::lattice::EdgeStub>* path) const {
  return composition_->GetReversedLatticeEdgePath(index, path);
}

bool KoreanTokenData::GetPathRange(int index,
                                   lib::lattice::Range* range) const {
  return composition_->GetPathRange(index, range);
}

bool KoreanTokenData::GetPathWeight(int index, float* weight) const {
  return composition_->GetPathWeight(index, weight);
}

bool KoreanTokenData::GetEncodedStringFromTokenID(uint64_t token_id,
                                                  std::string* encoded) {
  const std::unique_ptr<Composition> composition =
      NewStatelessKoreanComposition();
  return composition != nullptr &&
         composition->GetEncodedStringFromTokenID(token_id, encoded);
}

bool KoreanTokenData::GetTokenStringFromTokenID(uint64_t token_id,
                                                std::string* text) {
  const std::unique_ptr<Composition> composition =
      NewStatelessKoreanComposition();
  return composition != nullptr &&
         composition->GetTokenStringFromTokenID(token_id, text);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
