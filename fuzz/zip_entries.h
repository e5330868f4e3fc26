// What an archive's central directory declares for its entries, for fuzz
// targets that check extracted files against it.
#ifndef FUZZ_ZIP_ENTRIES_H_
#define FUZZ_ZIP_ENTRIES_H_

#include <minizip/unzip.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "absl/log/check.h"

namespace lw_fuzz {

struct DeclaredEntry {
  uint64_t size = 0;
  uint32_t crc = 0;
};

// Entries by name as FileUtils::Unzip reads them (cut at 1024 bytes and at a
// NUL); a repeated name keeps its last entry.
inline std::map<std::string, DeclaredEntry> DeclaredEntries(
    const std::string& zip) {
  std::map<std::string, DeclaredEntry> entries;
  unzFile archive = unzOpen(zip.c_str());
  if (archive == nullptr) return entries;
  for (int at = unzGoToFirstFile(archive); at == UNZ_OK;
       at = unzGoToNextFile(archive)) {
    char name[1024];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr,
                                0, nullptr, 0) != UNZ_OK) {
      break;
    }
    entries[std::string(name, strnlen(name, sizeof(name)))] =
        DeclaredEntry{info.uncompressed_size, static_cast<uint32_t>(info.crc)};
  }
  unzClose(archive);
  return entries;
}

// Whether no other entry name reaches the file `name` reaches ("a//b" and
// "a/b" do): the file then holds that entry's bytes.
inline bool OnlyNameOfItsFile(
    const std::map<std::string, DeclaredEntry>& entries,
    const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(name).lexically_normal();
  int names = 0;
  for (const auto& [other, unused] : entries) {
    if (fs::path(other).lexically_normal() == file) ++names;
  }
  return names == 1;
}

// The file holds exactly what its entry declares.
inline void CheckExtractedAsDeclared(const std::filesystem::path& file,
                                     const DeclaredEntry& declared) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  CHECK_EQ(bytes.size(), declared.size) << file;
  const uLong crc =
      crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uInt>(bytes.size()));
  CHECK_EQ(crc, declared.crc) << file;
}

}  // namespace lw_fuzz

#endif  // FUZZ_ZIP_ENTRIES_H_
