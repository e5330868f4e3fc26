#include "translating/native_app/dictionary/mergeddictstate.h"

#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"

namespace translating::native_app::mergeddict {

MergedDictState::MergedDictState() = default;

// Members go in reverse declaration order; the file buffers are not ours.
MergedDictState::~MergedDictState() = default;

namespace {

uint32_t SideOf(const GenericSegment* segment) {
  return segment->segment_type & 1;
}

}  // namespace

const EncodingSegment* GetEncAB(const MergedDictState& state,
                                const GenericSegment* segment) {
  return SideOf(segment) == state.direction ? state.src_encoding
                                            : state.trg_encoding;
}

const EncodingSegment* GetEncBA(const MergedDictState& state,
                                const GenericSegment* segment) {
  return SideOf(segment) != state.direction ? state.src_encoding
                                            : state.trg_encoding;
}

std::vector<const GenericSegment*> GetSrcDefVecAB(const MergedDictState& state,
                                                  uint32_t side) {
  std::vector<const GenericSegment*> out;
  for (const SegmentArea& area : state.segments) {
    auto* segment = reinterpret_cast<const GenericSegment*>(area.data);
    const uint16_t kind = segment->segment_type;
    if (kind >= kSegSharedWordsLangA && kind <= kSegSourceOnlyWordsLangB &&
        (kind & 1) == side) {
      out.push_back(segment);
    }
  }
  return out;
}

std::vector<const GenericSegment*> GetTargDefVecAB(const MergedDictState& state,
                                                   uint32_t side) {
  std::vector<const GenericSegment*> out;
  for (const SegmentArea& area : state.segments) {
    auto* segment = reinterpret_cast<const GenericSegment*>(area.data);
    const uint16_t kind = segment->segment_type;
    const bool target_words =
        kind == kSegSharedWordsLangA || kind == kSegSharedWordsLangB ||
        kind == kSegTargetOnlyWordsLangA || kind == kSegTargetOnlyWordsLangB;
    if (target_words && (kind & 1) == side) out.push_back(segment);
  }
  return out;
}

const GenericSegment* GetTransAB(const MergedDictState& state,
                                 const GenericSegment* segment) {
  for (const GenericSegment* translates : state.translates_segments) {
    if (SideOf(translates) == SideOf(segment)) return translates;
  }
  return nullptr;
}

}  // namespace translating::native_app::mergeddict
