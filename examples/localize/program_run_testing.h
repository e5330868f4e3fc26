// A test fixture that runs a program of this directory on files of its own
// scratch directory, once per source language ("en" or "de").
#ifndef LINGOWEAVE_EXAMPLES_LOCALIZE_PROGRAM_RUN_TESTING_H_
#define LINGOWEAVE_EXAMPLES_LOCALIZE_PROGRAM_RUN_TESTING_H_

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {

class ProgramRunTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lingoweave_program_run_test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    from_ = GetParam();
    to_ = from_ == "en" ? "de" : "en";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs `program` on `input`, written to `name` and given as its file
  // argument or (`as_standard_input`) its standard input; its exit code
  // (-1 when a signal ended it), its output in "out" and its standard
  // error in "err". The directory's name holds no character the shell
  // reads.
  int Run(const std::string& program, const std::string& name, const std::string& input,
          bool as_standard_input) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << input;
    const std::string command =
        absl::StrCat(program, " --from ", from_, " --to ", to_, as_standard_input ? " <" : " ",
                     dir_, "/", name, " >", dir_, "/out 2>", dir_, "/err");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
  std::string from_;
  std::string to_;
};

}  // namespace lingoweave::localize

#endif  // LINGOWEAVE_EXAMPLES_LOCALIZE_PROGRAM_RUN_TESTING_H_
