// Diagnostic printers of a loaded merged dictionary: a readable summary,
// per-kind dumps of segment contents, a hex dump, and DumpDictionary, which
// combines them with the file and segment header printers. They write to a
// C stream, never change the state and read only inside the segments.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTDUMP_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTDUMP_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

namespace translating::native_app::mergeddict {

// Flags of DumpDictionary and PrintOneSegmentDetail.
inline constexpr uint32_t kDumpSummary = 1;
inline constexpr uint32_t kDumpHeaders = 2;
inline constexpr uint32_t kDumpDetail = 4;
inline constexpr uint32_t kDumpHex = 8;

// The brief header, then with kDumpDetail the kind's contents and with
// kDumpHex the bytes.
void PrintOneSegmentDetail(FILE* out, const MergedDictState& state,
                           const GenericSegment* segment, int index,
                           uint32_t flags);
void PrintEncodingSegmentDetail(FILE* out, const MergedDictState& state,
                                const GenericSegment* segment);
void PrintEndSegmentDetail(FILE* out, const MergedDictState& state,
                           const GenericSegment* segment);
void PrintWordSegmentDetail(FILE* out, const MergedDictState& state,
                            const GenericSegment* segment);
void PrintPhraseSegmentDetail(FILE* out, const MergedDictState& state,
                              const GenericSegment* segment);
void PrintNgramSegmentDetail(FILE* out, const MergedDictState& state,
                             const GenericSegment* segment);
void PrintTranslateSegmentDetail(FILE* out, const MergedDictState& state,
                                 const GenericSegment* segment);
void PrintUpdateSegmentDetail(FILE* out, const MergedDictState& state,
                              const GenericSegment* segment);
void PrintPrebuiltModelSegmentDetail(FILE* out, const MergedDictState& state,
                                     const GenericSegment* segment);

// 32 bytes a line; a line equal to the one before is counted, not printed.
void DumpHex(FILE* out, const GenericSegment* segment);
// The 32 bytes at the position are all 0.
bool ZeroLine(const uint8_t* bytes, int position);
// Position >= 32 and the 32 bytes there equal the 32 before.
bool RepeatLine(const uint8_t* bytes, int position);

void PrintDictionarySummary(FILE* out, const MergedDictState& state,
                            const std::vector<MemoryArea>& files,
                            const std::vector<SegmentArea>& segments);
// Prints nothing.
void PrintSegmentSummary(FILE* out, const std::vector<SegmentArea>& segments);
// Thousands separators: 1234567 gives "1,234,567".
std::string DT(int n);
// Appends `c` once per unit the running total passes while growing by
// `amount` (never when unit is 0), then adds amount to the total.
void SummaryAppend(char c, int amount, int unit, std::string* out,
                   int* total);

// Summary (flag 1), file headers and every segment (flags 2 or 4, the
// flags passed on to PrintOneSegmentDetail).
void DumpDictionary(FILE* out, const MergedDictState& state, uint32_t flags);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTDUMP_H_
