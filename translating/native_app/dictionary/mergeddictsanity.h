// Structural checks of merged dictionary files, run before any segment is
// used: file headers, the segment chain, segment headers and bodies,
// checksums and dependencies between segments. Failures are logged and the
// offending headers printed to standard output.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSANITY_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSANITY_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "absl/functional/function_ref.h"
#include "translating/native_app/dictionary/mergeddictformat.h"

namespace translating::native_app::mergeddict {

// Sum of byte_count / 4 little-endian words, modulo 2^32.
uint32_t CalcChecksum(const void* words, uint32_t byte_count);
// The complement of that sum: what a writer stores in a zeroed rawchecksum so
// that the block sums to 0xFFFFFFFF.
uint32_t CreateChecksum(const void* words, uint32_t byte_count);

// The file header tests, for a buffer of `size` bytes.
bool SanityCheckFile(const void* file, uint32_t size);
// Same languages and major file version.
bool SanityCrossCheckTwoFiles(const void* first, const void* other);
// The pair a file's header holds, "<langA>_<langB>" ("de_en"); empty when
// the bytes hold no whole file header.
std::string FileLanguagePair(const uint8_t* file, size_t size);
bool SanityCheckFiles(const std::vector<MemoryArea>& files);
bool SanityCrossCheckFiles(const std::vector<MemoryArea>& files);

// Walks a checked file's segment chain, appending one entry per segment;
// true when the chain ends with End exactly at the file's length.
bool AddSegments(const void* file, std::vector<SegmentArea>* segments);
bool ExtractSegments(const std::vector<MemoryArea>& files,
                     std::vector<SegmentArea>* segments);

bool SanityCheckCommon(const SegmentHeaderFull* header);
bool SanityCheckShort(const SegmentHeaderFull* header);
bool SanityCheckLong(const SegmentHeaderFull* header);
// The header checks, then the offsets and sizes inside the body of the kinds
// the engine reads, so that no reader leaves the segment.
bool SanityCheckSegment(const void* segment, uint32_t length);
bool SanityCheckSegments(const std::vector<SegmentArea>& segments);

// Index of the latest entry before i with that kind and checksum, or -1.
int FindPriorSegment(const std::vector<SegmentArea>& segments, int i,
                     uint32_t kind, uint32_t checksum);
// Number ranges of a dependent segment continue those of its prior segment
// on the same side.
bool CheckNumGap(const SegmentHeaderFull* prior,
                 const SegmentHeaderFull* dependent);
bool SanityCrossCheckSegment(const std::vector<SegmentArea>& segments, int i,
                             const SegmentHeaderFull* segment);
bool SanityCrossCheckSegments(const std::vector<SegmentArea>& segments);

void PrintFileHeader(FILE* out, const FileHeader* header);
// What `print` writes to the stream it is given, as text without a final
// line end: for dumps that go to the log rather than to a stream.
std::string PrintedText(absl::FunctionRef<void(FILE*)> print);
// With brief set, only the first two lines.
void PrintSegmentHeader(FILE* out, const SegmentHeaderFull* segment, int index,
                        bool brief);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSANITY_H_
