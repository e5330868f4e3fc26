// Writes the demo package directory from the word list.
//
//   write_demo_package WORDS.tsv OUT_DIR
//
// OUT_DIR (created when missing) receives the four merged dictionary files.
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/demo_package/demo_package.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " WORDS.tsv OUT_DIR\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  namespace demo = translating::native_app::mergeddict::demo;
  absl::StatusOr<demo::WordList> words = demo::ParseWordList(text.str());
  if (!words.ok()) {
    std::cerr << argv[1] << ": " << words.status() << "\n";
    return 1;
  }
  absl::StatusOr<demo::PackageFiles> files = demo::BuildPackage(*words);
  if (!files.ok()) {
    std::cerr << files.status() << "\n";
    return 1;
  }
  if (mkdir(argv[2], 0755) != 0 && errno != EEXIST) {
    std::cerr << "cannot create " << argv[2] << "\n";
    return 1;
  }
  if (absl::Status status = demo::WritePackage(*files, argv[2]); !status.ok()) {
    std::cerr << status << "\n";
    return 1;
  }
  return 0;
}
