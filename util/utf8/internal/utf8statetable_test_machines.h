// Machines that tools/utf8_table_compiler.py writes for the engine's tests
// (--test-machines).
#ifndef UTIL_UTF8_INTERNAL_UTF8STATETABLE_TEST_MACHINES_H_
#define UTIL_UTF8_INTERNAL_UTF8STATETABLE_TEST_MACHINES_H_

#include "util/utf8/internal/utf8statetable.h"

// One set with values 1-3 (scattered CJK ideographs, Hangul syllables and
// pictographs; Latin letters; U+20000-U+2A6DF), too many states for the
// plain one-byte form: as a big one-byte machine and as a 16-bit machine.
extern const UTF8StateMachineObj utf8bigproptest_obj;
extern const UTF8StateMachineObj_2 utf8bigproptest_2_obj;

#endif  // UTIL_UTF8_INTERNAL_UTF8STATETABLE_TEST_MACHINES_H_
