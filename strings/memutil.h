// Search and comparison over counted (not NUL-terminated) byte buffers.
// Case-insensitive means ASCII case folding only.
#ifndef STRINGS_MEMUTIL_H_
#define STRINGS_MEMUTIL_H_

#include <cstddef>

namespace VANTRx_strings {

// First occurrence of the needle, compared exactly (true) or ignoring ASCII
// case (false); an empty needle matches at `haystack`; null when absent.
template <bool case_sensitive>
const char* int_memmatch(const char* haystack, size_t haylen,
                         const char* needle, size_t neelen);
extern template const char* int_memmatch<true>(const char*, size_t,
                                                const char*, size_t);
extern template const char* int_memmatch<false>(const char*, size_t,
                                                 const char*, size_t);

// 0 when equal ignoring ASCII case; otherwise the difference of the
// lower-cased unsigned bytes at the first mismatch.
int memcasecmp(const char* s1, const char* s2, size_t len);

// A malloc'ed copy (release with free), or null when allocation fails.
char* memdup(const char* s, size_t len);

// The last byte equal to `c`, or null.
const char* memrchr(const char* s, int c, size_t len);

// Length of the leading run of bytes in (not in) the NUL-terminated set.
size_t memspn(const char* s, size_t len, const char* accept);
size_t memcspn(const char* s, size_t len, const char* reject);
// The first byte that occurs in `accept`, or null.
const char* mempbrk(const char* s, size_t len, const char* accept);

// First occurrence of the needle (memchr on its first byte, then memcmp).
const char* memmatch(const char* haystack, size_t haylen, const char* needle,
                     size_t neelen);

}  // namespace VANTRx_strings

#endif  // STRINGS_MEMUTIL_H_
