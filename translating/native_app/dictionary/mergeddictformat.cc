#include "translating/native_app/dictionary/mergeddictformat.h"

namespace translating::native_app::mergeddict {

const char* const kDictSegmentTypeName[kNumSegmentTypes] = {
    "ZeroUnusedA",
    "ZeroUnusedB",
    "End",
    "Encoding",
    "SharedWordsLangA",
    "SharedWordsLangB",
    "SourceOnlyWordsLangA",
    "SourceOnlyWordsLangB",
    "TargetOnlyWordsLangA",
    "TargetOnlyWordsLangB",
    "TargetLangModelLangA",
    "TargetLangModelLangB",
    "PhrasesLangA",
    "PhrasesLangB",
    "NgramsLangA",
    "NgramsLangB",
    "TranslatesLangA",
    "TranslatesLangB",
    "SourceOcrWordsLangA",
    "SourceOcrWordsLangB",
    "SourceTrigramsLangA",
    "SourceTrigramsLangB",
    "SourceSegmentationLangA",
    "SourceSegmentationLangB",
    "TransliterationLangA",
    "TransliterationLangB",
    "eSegC2CLangA",
    "eSegC2CLangB",
    "eSegUpdateLangA",
    "eSegUpdateLangB",
    "eSegDecoderOptionsLangA",
    "eSegDecoderOptionsLangB",
    "eSegCompoundSplitterModelA",
    "eSegCompoundSplitterModelB",
    "eSegReorderModelLangA",
    "eSegReorderModelLangB",
    "eSegSrcCharLMLangA",
    "eSegSrcCharLMLangB",
    "eSegSrcWPMModelLangA",
    "eSegSrcWPMModelLangB",
    "eSegSrcWPMVocabLangA",
    "eSegSrcWPMVocabLangB",
    "eSegTrgWPMVocabLangA",
    "eSegTrgWPMVocabLangB",
    "eSegNMTDecOptionsLangA",
    "eSegNMTDecOptionsLangB",
    "eSegNMTGraphLangA",
    "eSegNMTGraphLangB",
};

const char* DictSegmentTypeName(uint32_t segment_type) {
  return segment_type < kNumSegmentTypes ? kDictSegmentTypeName[segment_type]
                                         : "UNKNOWN";
}

}  // namespace translating::native_app::mergeddict
