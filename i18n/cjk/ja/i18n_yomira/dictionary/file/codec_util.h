// Little-endian integers and 4-byte filler of the dictionary container.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_CODEC_UTIL_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_CODEC_UTIL_H_

#include <cstdint>
#include <iosfwd>

namespace i18n_yomira {
namespace dictionary {
namespace filecodec_util {

void WriteInt(int32_t value, std::ostream* stream);
// The 4 bytes at `p`, with no alignment or bounds check.
int32_t ReadInt(const char* p);
// Filler bytes that bring n (>= 0) up to a multiple of 4.
inline int32_t Rup4(int32_t n) { return (4 - n % 4) % 4; }

}  // namespace filecodec_util
}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_CODEC_UTIL_H_
