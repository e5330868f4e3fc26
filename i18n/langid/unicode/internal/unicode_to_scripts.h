// The script of each block of 16 code points of the Basic Multilingual
// Plane, one UnicodeScript value per block, indexed by code point / 16.
// Blocks of the Latin family hold the marker 1 (Latin): their code points
// mix scripts and are looked up one by one.
#ifndef I18N_LANGID_UNICODE_INTERNAL_UNICODE_TO_SCRIPTS_H_
#define I18N_LANGID_UNICODE_INTERNAL_UNICODE_TO_SCRIPTS_H_

#include <cstdint>

namespace LangId {

constexpr int kUnicodeToScriptsSize = 4096;
extern const uint8_t kUnicodeToScripts[kUnicodeToScriptsSize];

}  // namespace LangId

#endif  // I18N_LANGID_UNICODE_INTERNAL_UNICODE_TO_SCRIPTS_H_
