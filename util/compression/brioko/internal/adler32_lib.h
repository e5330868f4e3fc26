// Adler-32 helpers beside the block compressor: zlib's checksum over any
// length, over a repeated byte in constant time, and of a concatenation.
#ifndef UTIL_COMPRESSION_BRIOKO_INTERNAL_ADLER32_LIB_H_
#define UTIL_COMPRESSION_BRIOKO_INTERNAL_ADLER32_LIB_H_

#include <cstddef>
#include <cstdint>

// Continues `adler` over the bytes (zlib's adler32, in pieces of at most
// 2^31 bytes).
uint32_t ZlibAdler(uint32_t adler, const char* data, size_t len);

// Continues `adler` over `count` repetitions of `byte`.
uint32_t Adler32Bytes(uint32_t adler, uint8_t byte, uint64_t count);

// The checksum of two concatenated pieces from the checksum of each and the
// second's length, as zlib's adler32_combine; each 16-bit half must be
// below 65521 (fatal otherwise).
uint32_t CombineAdlerChecksums(uint32_t first, uint32_t second,
                               uint64_t second_length);

// Processor-specific variants: none is available here; calling one stops
// the process, and the Use... tests say false.
uint32_t adler32_sse2(uint32_t adler, const char* data, size_t len);
uint32_t Adler32Ssse3(uint32_t adler, const char* data, size_t len);
uint32_t Adler32Altivec(uint32_t adler, const char* data, size_t len);
bool UseAdler32Ssse3();
bool UseAdler32Altivec();

#endif  // UTIL_COMPRESSION_BRIOKO_INTERNAL_ADLER32_LIB_H_
