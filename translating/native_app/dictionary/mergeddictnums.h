// Word numbers: every word, phrase and n-gram node of a merged dictionary is
// known by a number in its side's number space; a segment owns the numbers
// firstnum to nextnum - 1 and finds a record through its side table.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTNUMS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTNUMS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

namespace translating::native_app::mergeddict {

using SegmentList = std::vector<const GenericSegment*>;

// Index of the run holding the number (the last of runs sharing its `num`),
// or -1 when it lies below every run.
int BinarySearchSideTableNum(const SideTable* table, uint32_t number);
int BinarySearchSideTable(const SideTable* table, int number);
// The first segment whose range holds the number, or null.
const GenericSegment* FindContainingSegment(SegmentList segments,
                                            uint32_t number);
void GenericSegToAnchor(const GenericSegment* segment,
                        GenericSegmentAnchor* anchor);
// The side-table entry of the run holding the number, or null.
const SideTableEntry* SeekToNum(const GenericSegmentAnchor& anchor,
                                uint32_t number);
// The record's first byte, or null (also for 0, 1 and records that would
// end outside their segment).
const uint8_t* WordNumToPointer(SegmentList segments, uint32_t number);
// "-IDENTITY-" for 1, "" for 0, "-bogus-" outside every segment, "" when
// no run holds the number or the record would end outside its segment.
std::string WordNumToInternal(SegmentList segments, uint32_t number);
std::string SrcNumToInternal(const MergedDictState& state, uint32_t number);
std::string TargNumToInternal(const MergedDictState& state, uint32_t number);
std::string SrcNumToUTF8(const MergedDictState& state, uint32_t number);
// caps 1 upper-cases the first code unit, 2 all of them.
std::string TargNumToUTF8(const MergedDictState& state, uint32_t number,
                          int caps);
std::string TargNumToUTF8(const MergedDictState& state, uint32_t number);
std::string ABNumToUTF8(const EncodingSegment& enc, SegmentList segments,
                        uint32_t number);
// The neural dictionary's build stamp followed by "_N".
std::string GetNmtDictTimestamp(const MergedDictState& state);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTNUMS_H_
