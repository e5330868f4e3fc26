// Code-point ("rune") helpers with C-style names: decoding and encoding one
// UTF-8 character, counting and searching in NUL-terminated UTF-8 strings,
// string functions over NUL-terminated rune arrays, and classification and
// case mapping. Classes and case mappings are those of Unicode 6.1.
#ifndef UTIL_UTF8_INTERNAL_RUNE_H_
#define UTIL_UTF8_INTERNAL_RUNE_H_

#include <cstdint>

typedef int32_t Rune;

enum {
  UTFmax = 4,            // most bytes of one character
  Runesync = 0x80,       // bytes below this never occur inside a character
  Runeself = 0x80,       // runes below this are one byte
  Runeerror = 0xFFFD,    // decoding error
  Runemax = 0x10FFFF,    // largest rune
};

// Decodes one character of at most `len` bytes into *r. Returns the bytes
// used: 0 (with *r = Runeerror) when more bytes are needed, 1 (with *r =
// Runeerror) for an ill-formed sequence. Encoded surrogates decode as such.
int charntorune(Rune* r, const char* s, int len);
// As charntorune for a NUL-terminated string; never returns 0.
int chartorune(Rune* r, const char* s);
// True when `s` starts with a well-formed character other than a bad byte
// (an encoded U+FFFD is valid); *rune and *consumed as from charntorune.
bool isvalidcharntorune(const char* s, int len, Rune* rune, int* consumed);

// Writes 1-4 bytes (U+FFFD for values outside 0..U+10FFFF); returns them.
int runetochar(char* s, const Rune* r);
int runelen(Rune r);
int runenlen(const Rune* r, int nrune);
// True when the n bytes at s hold the whole character that s[0] announces.
int fullrune(const char* s, int n);

int utflen(const char* s);
int utfnlen(const char* s, long n);
const char* utfrune(const char* s, Rune c);
const char* utfrrune(const char* s, Rune c);
const char* utfutf(const char* s1, const char* s2);
// Copies `from` into [to, end) and returns the position of the terminating
// NUL. A string that does not fit is cut before its last whole character.
char* utfecpy(char* to, char* end, const char* from);

Rune* runestrcat(Rune* s1, const Rune* s2);
const Rune* runestrchr(const Rune* s, Rune c);
int runestrcmp(const Rune* s1, const Rune* s2);
Rune* runestrcpy(Rune* s1, const Rune* s2);
Rune* runestrdup(const Rune* s);  // free() the result; null on failure
Rune* runestrecpy(Rune* s1, Rune* es1, const Rune* s2);
long runestrlen(const Rune* s);
Rune* runestrncat(Rune* s1, const Rune* s2, long n);
int runestrncmp(const Rune* s1, const Rune* s2, long n);
Rune* runestrncpy(Rune* s1, const Rune* s2, long n);
const Rune* runestrrchr(const Rune* s, Rune c);
const Rune* runestrstr(const Rune* s1, const Rune* s2);

bool isideographicrune(Rune c);
bool isspacerune(Rune c);
bool isdigitrune(Rune c);
bool isalpharune(Rune c);
bool isupperrune(Rune c);
bool islowerrune(Rune c);
bool istitlerune(Rune c);
Rune toupperrune(Rune c);
Rune tolowerrune(Rune c);
Rune totitlerune(Rune c);

#endif  // UTIL_UTF8_INTERNAL_RUNE_H_
