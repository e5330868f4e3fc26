// FileToc: one entry of an embedded data table, a read-only array generated
// at build time (lw_embedded_table in cmake/Lingoweave.cmake) from data
// files. Entries are sorted by name; an entry whose name is null ends the
// table. Each table is reached through two functions named after it,
// <table>_create() (the first entry) and <table>_size() (entries without
// the end mark).
//
// Depends on nothing, so that a reader of a table needs no file library.
#ifndef FILE_UTIL_FILETOC_H_
#define FILE_UTIL_FILETOC_H_

#include <cstddef>

struct FileToc {
  const char* name;  // relative path, e.g. "quillondata/i18n/translit/x.txt"
  const char* data;  // 16-byte aligned and followed by a NUL not counted
  size_t size;
  unsigned char digest[16];  // MD5 of the bytes, raw; carried, never checked
};

static_assert(sizeof(FileToc) == 40, "the 40-byte table layout");

#endif  // FILE_UTIL_FILETOC_H_
