// A fresh directory per test, removed with its contents afterwards.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_TEMP_DIR_TESTING_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_TEMP_DIR_TESTING_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace engine_testing {

class EngineTempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "input_engine_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(absl::string_view name) const {
    return absl::StrCat(dir_, "/", name);
  }
  std::string WriteFile(absl::string_view name, absl::string_view data) const {
    std::ofstream(PathOf(name), std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    return PathOf(name);
  }
  std::string ReadFile(absl::string_view name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
};

}  // namespace engine_testing
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_TEMP_DIR_TESTING_H_
