// The precompiled UTF-8 state machines, generated at build time by
// tools/utf8_table_compiler.py from the Unicode Character Database.
#ifndef UTIL_UTF8_INTERNAL_UTF8STATETABLES_H_
#define UTIL_UTF8_INTERNAL_UTF8STATETABLES_H_

#include <cstdint>

#include "util/utf8/internal/utf8statetable.h"

// Accepts interchange-valid UTF-8; refuses well-formed characters that are
// not (242) and ill-formed bytes (240). Its fast table is zero exactly for
// TAB, LF, FF, CR and 0x20-0x7E.
extern const UTF8StateMachineObj utf8acceptinterchange_obj;
extern const uint8_t utf8acceptinterchange7bit_fast[256];

// Case conversions (Unicode 15.0 simple mappings; full case folding).
extern const UTF8StateMachineObj utf8cvtlower_obj;
extern const UTF8StateMachineObj utf8cvtlowerorig_obj;    // + full-width ASCII
extern const UTF8StateMachineObj utf8cvtlowerorigja_obj;  // + half-width kana
extern const UTF8StateMachineObj utf8cvtupper_obj;
extern const UTF8StateMachineObj utf8cvttitle_obj;
extern const UTF8StateMachineObj utf8cvtfolded_obj;

// Width conversions: scans stop at, and conversions rewrite, full-width
// forms; digits and Latin letters only; katakana to half width.
extern const UTF8StateMachineObj utf8scannotfw_obj;
extern const UTF8StateMachineObj utf8cvtfw_obj;
extern const UTF8StateMachineObj utf8scannotfw_an_obj;
extern const UTF8StateMachineObj utf8cvtfw_an_obj;
extern const UTF8StateMachineObj utf8scannothwk_obj;
extern const UTF8StateMachineObj utf8cvthwk_obj;

// Character classes: property (value 1 for members), scan (the leading run
// of members) and scan-not (the leading run of non-members). The classes
// other than white space are those of Unicode 14.0. The letter machines
// have 16-bit entries; their scans are property machines whose nonzero
// value stops the scan.
extern const UTF8StateMachineObj utf8propwhitespace_obj;
extern const UTF8StateMachineObj utf8scanwhitespace_obj;
extern const UTF8StateMachineObj utf8scannotwhitespace_obj;
extern const UTF8StateMachineObj utf8prophorizwhitespace_obj;
extern const UTF8StateMachineObj utf8scanhorizwhitespace_obj;
extern const UTF8StateMachineObj utf8scannothorizwhitespace_obj;
extern const UTF8StateMachineObj utf8propcjk_obj;
extern const UTF8StateMachineObj utf8scancjk_obj;
extern const UTF8StateMachineObj utf8scannotcjk_obj;
extern const UTF8StateMachineObj utf8propchinese_obj;
extern const UTF8StateMachineObj utf8scanchinese_obj;
extern const UTF8StateMachineObj utf8scannotchinese_obj;
extern const UTF8StateMachineObj utf8propjapanese_obj;
extern const UTF8StateMachineObj utf8scanjapanese_obj;
extern const UTF8StateMachineObj utf8scannotjapanese_obj;
extern const UTF8StateMachineObj utf8propkorean_obj;
extern const UTF8StateMachineObj utf8scankorean_obj;
extern const UTF8StateMachineObj utf8scannotkorean_obj;
extern const UTF8StateMachineObj utf8propkoreansyllable_obj;
extern const UTF8StateMachineObj utf8scankoreansyllable_obj;
extern const UTF8StateMachineObj utf8scannotkoreansyllable_obj;
extern const UTF8StateMachineObj utf8propthai_obj;
extern const UTF8StateMachineObj utf8scanthai_obj;
extern const UTF8StateMachineObj_2 utf8propletter_obj;
extern const UTF8StateMachineObj_2 utf8scanletter_obj;
extern const UTF8StateMachineObj_2 utf8scannotletter_obj;
extern const UTF8StateMachineObj utf8propupper_obj;
extern const UTF8StateMachineObj utf8scanupper_obj;
extern const UTF8StateMachineObj utf8proptitle_obj;
extern const UTF8StateMachineObj utf8scantitle_obj;
extern const UTF8StateMachineObj utf8proplower_obj;
extern const UTF8StateMachineObj utf8scanlower_obj;
// Scan over white space, controls, format and private-use characters and
// noncharacters; property of the phrase delimiters (quotation marks).
extern const UTF8StateMachineObj utf8scanwhitespacelook_obj;
extern const UTF8StateMachineObj utf8propphrasedelimiter_obj;

#endif  // UTIL_UTF8_INTERNAL_UTF8STATETABLES_H_
