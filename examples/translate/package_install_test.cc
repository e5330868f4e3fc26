#include "examples/translate/package_install.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "examples/translate/package_check.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::translating::native_app::mergeddict::testing::GermanEnglishWords;
using ::translating::native_app::mergeddict::testing::MakeTestDirectory;
using ::translating::native_app::mergeddict::testing::SpecOf;
using ::translating::native_app::mergeddict::testing::WriteTestPackage;

constexpr char kPackage[] = "dict.de_en_25";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ZipEntry {
  std::string name;
  std::string bytes;
  bool symlink = false;
};

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info = {};
    const mode_t mode = entry.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
    info.external_fa = static_cast<uLong>(mode) << 16;
    ASSERT_EQ(zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0,
                                   nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                   DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                   0, /*versionMadeBy=*/(3 << 8) | 20, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, entry.bytes.data(), entry.bytes.size()),
              ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Every path below the root with the bytes of its files ("/" for
// directories), so that a test can compare a root before and after.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    files[relative] = entry.is_directory() ? "/" : ReadAll(entry.path());
  }
  return files;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The package the archives hold: "hund" -> "dog" and back.
    const std::string source = MakeTestDirectory("source");
    const std::string package =
        WriteTestPackage(source, GermanEnglishWords(), "de", "en");
    for (const char* name : {"both", "from_de", "from_en", "update"}) {
      const std::string file =
          absl::StrCat("merged_dict_de_en_25_", name, ".bin");
      files_.push_back({absl::StrCat(kPackage, "/", file),
                        ReadAll(package + "/" + file)});
    }
    // The installed package it replaces: only "hund".
    root_ = MakeTestDirectory("root");
    auto words = GermanEnglishWords();
    words["de"].resize(1);
    WriteTestPackage(root_, words, "de", "en");
    zip_ = MakeTestDirectory("zips") + "/package.zip";
  }

  // The old package, whole and loadable.
  void ExpectOldPackageInstalled(
      const std::map<std::string, std::string>& before) {
    EXPECT_EQ(Snapshot(root_), before);
    const std::string installed = absl::StrCat(root_, "/", kPackage);
    EXPECT_TRUE(CheckPackageDirection(SpecOf("de", "en", installed)).ok());
    EXPECT_TRUE(CheckPackageDirection(SpecOf("en", "de", installed)).ok());
  }

  std::vector<ZipEntry> files_;
  std::string root_;
  std::string zip_;
};

TEST_F(InstallTest, AGoodArchiveReplacesTheOldPackage) {
  WriteZip(zip_, files_);
  auto installed = InstallPackage(zip_, root_);
  ASSERT_TRUE(installed.ok()) << installed.status();
  EXPECT_EQ(*installed, absl::StrCat(root_, "/", kPackage));
  std::map<std::string, std::string> expected = {{kPackage, "/"}};
  for (const ZipEntry& file : files_) expected[file.name] = file.bytes;
  EXPECT_EQ(Snapshot(root_), expected);
  EXPECT_TRUE(CheckPackageDirection(SpecOf("de", "en", *installed)).ok());
  EXPECT_TRUE(CheckPackageDirection(SpecOf("en", "de", *installed)).ok());

  // Into an empty root as well.
  const std::string empty = MakeTestDirectory("empty");
  ASSERT_TRUE(InstallPackage(zip_, empty).ok());
  EXPECT_EQ(Snapshot(empty), expected);
}

TEST_F(InstallTest, RefusedArchivesLeaveTheRootAsItWas) {
  struct Case {
    const char* what;
    std::function<void(std::vector<ZipEntry>*)> change;
    std::string message;
  };
  auto file = [](std::vector<ZipEntry>* entries, const std::string& suffix) {
    for (ZipEntry& entry : *entries) {
      if (absl::EndsWith(entry.name, suffix)) return &entry;
    }
    return static_cast<ZipEntry*>(nullptr);
  };
  const std::string path = absl::StrCat(kPackage, "/merged_dict_de_en_25_");
  std::vector<Case> cases = {
      {"truncated file",
       [&](auto* entries) {
         ZipEntry* from = file(entries, "_from_en.bin");
         from->bytes.resize(from->bytes.size() / 2);
       },
       path + "from_en.bin"},
      {"missing file",
       [&](auto* entries) { entries->pop_back(); },
       absl::StrCat("package file ", path, "update.bin is missing")},
      {"symlink entry",
       [&](auto* entries) {
         entries->push_back({absl::StrCat(kPackage, "/link"), "/etc", true});
       },
       absl::StrCat("unsafe entry name '", kPackage,
                    "/link' (a symbolic link)")},
      {"../ entry",
       [&](auto* entries) {
         entries->push_back({absl::StrCat(kPackage, "/../escaped"), "x"});
       },
       absl::StrCat("unsafe entry name '", kPackage, "/../escaped'")},
      {"absolute entry",
       [&](auto* entries) { entries->push_back({"/tmp/escaped", "x"}); },
       "unsafe entry name '/tmp/escaped'"},
      {"loose files",
       [&](auto* entries) {
         for (ZipEntry& entry : *entries) {
           entry.name = entry.name.substr(entry.name.find('/') + 1);
         }
       },
       "is not inside a package directory dict.<l1>_<l2>_<variant>/"},
      {"a file beside the package",
       [&](auto* entries) { entries->push_back({"README", "x"}); },
       "entry 'README' is outside the package directory dict.de_en_25/"},
      {"files of another pair",
       [&](auto* entries) {
         for (ZipEntry& entry : *entries) {
           entry.name = absl::StrReplaceAll(
               entry.name, {{"de_en", "en_fr"}, {"from_de", "from_fr"}});
         }
       },
       "package directory dict.en_fr_25 holds files of de_en"},
      {"empty zip", [&](auto* entries) { entries->clear(); },
       "the archive holds no package directory dict.<l1>_<l2>_<variant>/ "
       "with merged_dict_<l1>_<l2>_<variant>_both.bin"},
  };
  for (const char* name : {"both", "from_de", "from_en", "update"}) {
    const std::string suffix = absl::StrCat("_", name, ".bin");
    cases.push_back({"flipped byte",
                     [=](auto* entries) {
                       ZipEntry* flipped = file(entries, suffix);
                       flipped->bytes[flipped->bytes.size() / 2] ^= 0x10;
                     },
                     path + name + ".bin"});
  }
  const auto before = Snapshot(root_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + c.message);
    std::vector<ZipEntry> entries = files_;
    c.change(&entries);
    fs::remove(zip_);
    WriteZip(zip_, entries);
    auto installed = InstallPackage(zip_, root_);
    ASSERT_FALSE(installed.ok());
    EXPECT_THAT(std::string(installed.status().message()),
                HasSubstr(c.message));
    ExpectOldPackageInstalled(before);
  }
}

TEST_F(InstallTest, FilesThatAreNoArchives) {
  const auto before = Snapshot(root_);
  std::ofstream(zip_, std::ios::binary) << "PK\x03\x04 this is no zip archive";
  auto installed = InstallPackage(zip_, root_);
  EXPECT_EQ(installed.status().message(), "not a zip archive");

  // A good archive cut short loses its directory at the end.
  WriteZip(zip_, files_);
  const std::string bytes = ReadAll(zip_);
  std::ofstream(zip_, std::ios::binary | std::ios::trunc)
      << bytes.substr(0, bytes.size() - 100);
  installed = InstallPackage(zip_, root_);
  EXPECT_EQ(installed.status().message(), "not a zip archive");

  EXPECT_EQ(InstallPackage(root_ + "/none.zip", root_).status().message(),
            "no such file");
  EXPECT_THAT(std::string(
                  InstallPackage(zip_, root_ + "/none").status().message()),
              HasSubstr("does not exist"));
  ExpectOldPackageInstalled(before);
}

// What the install leaves in a root that held the old package.
std::map<std::string, std::string> NewPackageSnapshot(
    const std::vector<ZipEntry>& files) {
  std::map<std::string, std::string> expected = {{kPackage, "/"}};
  for (const ZipEntry& file : files) expected[file.name] = file.bytes;
  return expected;
}

TEST_F(InstallTest, TheOldPackageIsExchangedForTheNewOneInOneStep) {
  WriteZip(zip_, files_);
  InstallHooks hooks;
  std::string exchanged_with;
  hooks.exchange = [&](const std::string& from, const std::string& to) {
    exchanged_with = to;
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                     RENAME_EXCHANGE) == 0
               ? 0
               : errno;
  };
  bool renamed_aside = false;
  hooks.between_renames = [&] {
    renamed_aside = true;
    return absl::OkStatus();
  };
  ASSERT_TRUE(InstallPackage(zip_, root_, hooks).ok());
  EXPECT_EQ(exchanged_with, absl::StrCat(root_, "/", kPackage));
  EXPECT_FALSE(renamed_aside);
  EXPECT_EQ(Snapshot(root_), NewPackageSnapshot(files_));
}

TEST_F(InstallTest, WithoutAnExchangeTwoRenamesReplaceThePackage) {
  WriteZip(zip_, files_);
  for (const int unsupported : {EINVAL, ENOSYS}) {
    SCOPED_TRACE(unsupported);
    fs::remove_all(absl::StrCat(root_, "/", kPackage));
    auto words = GermanEnglishWords();
    words["de"].resize(1);
    WriteTestPackage(root_, words, "de", "en");
    InstallHooks hooks;
    hooks.exchange = [&](const std::string&, const std::string&) {
      return unsupported;
    };
    bool renamed_aside = false;
    hooks.between_renames = [&] {
      renamed_aside = true;
      return absl::OkStatus();
    };
    ASSERT_TRUE(InstallPackage(zip_, root_, hooks).ok());
    EXPECT_TRUE(renamed_aside);
    EXPECT_EQ(Snapshot(root_), NewPackageSnapshot(files_));
  }
  // Another failure of the exchange is the install's.
  const auto before = Snapshot(root_);
  InstallHooks hooks;
  hooks.exchange = [](const std::string&, const std::string&) { return EIO; };
  EXPECT_EQ(InstallPackage(zip_, root_, hooks).status().message(),
            absl::StrCat("cannot write to ", root_, "/", kPackage,
                         " (input/output error)"));
  EXPECT_EQ(Snapshot(root_), before);
}

// A crash between the two renames leaves the old package under its aside
// name only; start-up puts it back.
TEST_F(InstallTest, StartUpRestoresAPackageACrashLeftAside) {
  WriteZip(zip_, files_);
  const auto before = Snapshot(root_);
  const std::string crashed = MakeTestDirectory("crashed");
  InstallHooks hooks;
  hooks.exchange = [](const std::string&, const std::string&) {
    return EINVAL;
  };
  hooks.between_renames = [&] {
    // What the root holds if the program stops here.
    fs::copy(root_, crashed, fs::copy_options::recursive);
    return absl::InternalError("crashed");
  };
  ASSERT_FALSE(InstallPackage(zip_, root_, hooks).ok());
  ASSERT_FALSE(fs::exists(absl::StrCat(crashed, "/", kPackage)));
  ASSERT_NE(Snapshot(crashed), before);

  ASSERT_TRUE(RestoreSetAsidePackages(crashed).ok());
  EXPECT_EQ(Snapshot(crashed), before);
  EXPECT_TRUE(CheckPackageDirection(
                  SpecOf("de", "en", absl::StrCat(crashed, "/", kPackage)))
                  .ok());
  // Nothing left to do the second time.
  ASSERT_TRUE(RestoreSetAsidePackages(crashed).ok());
  EXPECT_EQ(Snapshot(crashed), before);
}

TEST_F(InstallTest, StartUpRemovesACompletedInstallsAsideOnly) {
  const std::string package = absl::StrCat(root_, "/", kPackage);
  // Hidden directories that are no aside of a package stay.
  fs::create_directory(root_ + "/.install-d4E5f6.old");
  std::ofstream(root_ + "/.install-d4E5f6.old/notes") << "x";
  fs::create_directory(root_ + "/.install-g7H8i9");
  fs::copy(package, root_ + "/.other.old");
  const auto expected = Snapshot(root_);
  // An install that ended but did not remove the old package and its
  // staging directory: they go.
  fs::copy(package, root_ + "/.install-a1B2c3.old");
  fs::create_directory(root_ + "/.install-a1B2c3");
  ASSERT_TRUE(RestoreSetAsidePackages(root_).ok());
  EXPECT_EQ(Snapshot(root_), expected);
}

TEST_F(InstallTest, AFailureBetweenTheRenamesKeepsTheOldPackage) {
  WriteZip(zip_, files_);
  const auto before = Snapshot(root_);
  InstallHooks hooks;
  hooks.exchange = [](const std::string&, const std::string&) {
    return EINVAL;
  };
  bool called = false;
  hooks.between_renames = [&] {
    called = true;
    // The old package is aside, the new one not yet in place.
    EXPECT_FALSE(fs::exists(absl::StrCat(root_, "/", kPackage)));
    return absl::InternalError("injected");
  };
  auto installed = InstallPackage(zip_, root_, hooks);
  EXPECT_TRUE(called);
  EXPECT_EQ(installed.status().message(), "injected");
  ExpectOldPackageInstalled(before);
}

TEST_F(InstallTest, AReadOnlyRootSaysSo) {
  WriteZip(zip_, files_);
  const auto before = Snapshot(root_);
  ASSERT_EQ(chmod(root_.c_str(), 0555), 0);
  // Root may write anywhere: the install runs in a child without its
  // privileges, which reports the message through a pipe.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const std::string message =
        std::string(InstallPackage(zip_, root_).status().message());
    const bool written =
        write(pipe_fds[1], message.data(), message.size()) ==
        static_cast<ssize_t>(message.size());
    _exit(written ? 0 : 3);
  }
  close(pipe_fds[1]);
  std::string message;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof(buffer))) > 0;) {
    message.append(buffer, n);
  }
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(message,
            absl::StrCat("cannot write to ", root_, " (permission denied)"));
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  ExpectOldPackageInstalled(before);
}

// What stands at the package's name and is no package directory is never
// replaced: a file, a FIFO, a device and a link to anything but a package
// directory are refused and stay as they were. The archive is never inside
// what the install replaces.
TEST_F(InstallTest, WhatIsNoPackageDirectoryIsRefusedAndKept) {
  WriteZip(zip_, files_);
  const std::string target = absl::StrCat(root_, "/", kPackage);
  const std::string elsewhere = MakeTestDirectory("elsewhere");
  const std::string home = elsewhere + "/home";
  fs::create_directory(home);
  std::ofstream(home + "/letter.txt") << "keep me";
  struct Case {
    const char* what;
    std::function<bool()> make;  // false: cannot be made here
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a file",
       [&] { return static_cast<bool>(std::ofstream(target) << "notes"); },
       "exists and is not a directory"},
      {"a FIFO", [&] { return mkfifo(target.c_str(), 0644) == 0; },
       "exists and is not a directory"},
      {"a device",
       [&] { return mknod(target.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; },
       "exists and is not a directory"},
      {"a link to a device",
       [&] { return symlink("/dev/null", target.c_str()) == 0; },
       "is a symbolic link to /dev/null, which is no package directory"},
      {"a link to another directory",
       [&] { return symlink(home.c_str(), target.c_str()) == 0; },
       "which is no package directory dict.de_en_25"},
      {"a link to nothing",
       [&] { return symlink((elsewhere + "/none").c_str(), target.c_str()) == 0; },
       "is a symbolic link that leads to no directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    if (!c.make()) {
      // Making a device node needs privileges this run lacks.
      EXPECT_EQ(std::string(c.what), "a device") << std::strerror(errno);
      continue;
    }
    struct stat before;
    ASSERT_EQ(lstat(target.c_str(), &before), 0);
    auto installed = InstallPackage(zip_, root_);
    ASSERT_FALSE(installed.ok());
    EXPECT_THAT(std::string(installed.status().message()), HasSubstr(c.message));
    struct stat after;
    ASSERT_EQ(lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Nothing staged is left behind.
    for (const auto& entry : fs::directory_iterator(root_)) {
      EXPECT_EQ(entry.path().filename(), kPackage);
    }
  }
  EXPECT_EQ(ReadAll(home + "/letter.txt"), "keep me");

  // An archive inside the package directory it would replace.
  fs::remove_all(target);
  auto words = GermanEnglishWords();
  words["de"].resize(1);
  WriteTestPackage(root_, words, "de", "en");
  const std::string inside = target + "/package.zip";
  fs::copy_file(zip_, inside);
  const auto before = Snapshot(root_);
  EXPECT_THAT(std::string(InstallPackage(inside, root_).status().message()),
              HasSubstr("the archive lies inside the package directory it "
                        "would replace"));
  EXPECT_EQ(Snapshot(root_), before);
}

// A link at the package's name is followed: the package directory it leads
// to is replaced in its own directory, and the link stays.
TEST_F(InstallTest, ALinkedPackageIsReplacedWhereTheLinkLeads) {
  WriteZip(zip_, files_);
  const std::string target = absl::StrCat(root_, "/", kPackage);
  const std::string store = MakeTestDirectory("store");
  auto words = GermanEnglishWords();
  words["de"].resize(1);
  const std::string linked = WriteTestPackage(store, words, "de", "en");
  fs::remove_all(target);
  ASSERT_EQ(symlink(linked.c_str(), target.c_str()), 0);

  // Where the file system cannot exchange the two in one step, nothing
  // changes: start-up looks for a package set aside in the root only.
  const auto before = Snapshot(store);
  InstallHooks no_exchange;
  no_exchange.exchange = [](const std::string&, const std::string&) {
    return EINVAL;
  };
  EXPECT_THAT(std::string(InstallPackage(zip_, root_, no_exchange).status().message()),
              HasSubstr("in one step"));
  EXPECT_EQ(Snapshot(store), before);

  auto installed = InstallPackage(zip_, root_);
  ASSERT_TRUE(installed.ok()) << installed.status();
  EXPECT_EQ(*installed, target);
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(fs::read_symlink(target), linked);
  EXPECT_EQ(Snapshot(store), NewPackageSnapshot(files_));
  std::vector<std::string> in_root;
  for (const auto& entry : fs::directory_iterator(root_)) {
    in_root.push_back(entry.path().filename());
  }
  EXPECT_THAT(in_root, ::testing::ElementsAre(kPackage));
  EXPECT_TRUE(CheckPackageDirection(SpecOf("de", "en", target)).ok());
}

}  // namespace
}  // namespace lingoweave::examples
