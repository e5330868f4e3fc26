// The files of a language-pair package: their names, formed from the two
// language codes so that both directions share one package, and the object
// that maps one file and verifies it against its SHA-256 digest.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_PACKAGEFILE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_PACKAGEFILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/types/span.h"

namespace stashbox {
class ReadOnlyMemoryRegion;
}  // namespace stashbox

namespace translating::native_app::mergeddict {

inline constexpr char kMergedDictPrefix[] = "merged_dict_";
inline constexpr char kMergedDictBoth[] = "_both.bin";
inline constexpr char kMergedDictFrom[] = "_from_";
inline constexpr char kDictFileExtension[] = ".bin";
inline constexpr char kMergedDictUpdate[] = "_update.bin";

// Index of a file in its package; 2 never names a file.
enum PackageFileType : int {
  kPackageFileBoth = 0,
  kPackageFileFrom = 1,
  kPackageFileUnused = 2,
  kPackageFileUpdate = 3,
};

// Byte-wise order, a proper prefix first.
std::string GetLang1(const std::string& a, const std::string& b);
std::string GetLang2(const std::string& a, const std::string& b);
// prefix + lang1 + "_" + lang2 + "_" + variant + suffix.
std::string GetPackageFileBaseName(const std::string& prefix,
                                   const std::string& a, const std::string& b,
                                   const std::string& variant,
                                   const std::string& suffix);
// directory + "/" + base, even when the directory ends in "/".
std::string GetPackageFileName(const std::string& directory,
                               const std::string& base_name);

class PackageFile {
 public:
  // `checksum` is 64 lower-case hex digits, or empty for no check.
  PackageFile(PackageFileType type, std::string path, bool optional,
              std::string checksum);
  ~PackageFile();
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  // 0 loaded and verified (or nothing to verify), 1 unreadable, 2 empty,
  // larger than a merged dictionary file can be, or digest mismatch. A file
  // of 4 MiB or more is read whole into large pages of the process's own
  // (FileUtils::ReadIntoLargePages), a smaller one used where it is mapped;
  // either way its bytes stay what they were when the file is later
  // replaced or removed.
  int Load();
  // A non-directory entry exists at the path.
  bool FileExists() const;
  bool IsEmpty() const { return bytes_.empty(); }
  bool IsOptional() const { return optional_; }
  // Drops the bytes and the mapping; always 0.
  int Unload();

  PackageFileType type() const { return type_; }
  const std::string& path() const { return path_; }
  const std::string& checksum() const { return checksum_; }
  // Valid until Unload, the next Load or destruction.
  absl::Span<const uint8_t> bytes() const { return bytes_; }

 private:
  std::unique_ptr<::stashbox::ReadOnlyMemoryRegion> region_;
  absl::Span<const uint8_t> bytes_;
  const PackageFileType type_;
  const std::string path_;
  const bool optional_;
  const std::string checksum_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_PACKAGEFILE_H_
