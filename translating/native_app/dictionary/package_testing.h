// Small language-pair packages written into a directory for tests, made by
// the demo package's builder from a handful of headwords.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_PACKAGE_TESTING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_PACKAGE_TESTING_H_

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "service_messages/dict_spec.pb.h"
#include "tools/demo_package/demo_package.h"

namespace translating::native_app::mergeddict::testing {

// A fresh directory under the test's temporary directory, removed with
// what it holds when the test program ends.
inline std::string MakeTestDirectory(const std::string& name) {
  static std::vector<std::string>* const made = [] {
    auto* list = new std::vector<std::string>;
    std::atexit([] {
      std::error_code ignored;
      for (const std::string& path : *made) {
        std::filesystem::remove_all(path, ignored);
      }
    });
    return list;
  }();
  static int counter = 0;
  std::string temp = ::testing::TempDir();
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  const std::string path = temp + "/" + name + "." +
                           std::to_string(getpid()) + "." +
                           std::to_string(counter++);
  EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
  made->push_back(path);
  return path;
}

// German–English: "hund" and "haus" one way, "dog" and "house" (with three
// parts of speech) the other.
inline demo::WordList GermanEnglishWords() {
  demo::WordList words;
  words["de"] = {{"hund", {"noun", "dog"}, {}},
                 {"haus", {"noun", "house"}, {}}};
  words["en"] = {{"dog", {"noun", "Hund"}, {}},
                 {"house",
                  {"noun", "Haus"},
                  {{"verb", "hausen"}, {"adjective", "haeuslich"}}}};
  return words;
}

// English–French: "dog" and "chien".
inline demo::WordList EnglishFrenchWords() {
  demo::WordList words;
  words["en"] = {{"dog", {"noun", "chien"}, {}}};
  words["fr"] = {{"chien", {"noun", "dog"}, {}}};
  return words;
}

// The build date test packages record.
inline constexpr uint32_t kTestPackageBuildDate = 20230517;

// Writes the package "dict.<a>_<b>_25" below `root` and returns its path.
inline std::string WriteTestPackage(const std::string& root,
                                    const demo::WordList& words,
                                    const std::string& lang_a,
                                    const std::string& lang_b) {
  const std::string directory =
      root + "/dict." + lang_a + "_" + lang_b + "_25";
  mkdir(directory.c_str(), 0755);
  auto files = demo::BuildPackage(words, lang_a, lang_b, demo::Corpora(),
                                  kTestPackageBuildDate);
  EXPECT_TRUE(files.ok()) << files.status();
  if (files.ok()) {
    const absl::Status status =
        demo::WritePackage(*files, directory, lang_a, lang_b);
    EXPECT_TRUE(status.ok()) << status;
  }
  return directory;
}

inline translating::offline::service::DictSpec SpecOf(
    const std::string& source, const std::string& target,
    const std::string& directory) {
  translating::offline::service::DictSpec spec;
  spec.set_source_language(source);
  spec.set_target_language(target);
  spec.set_variant("25");
  spec.set_dictionary_path(directory);
  return spec;
}

}  // namespace translating::native_app::mergeddict::testing

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_PACKAGE_TESTING_H_
