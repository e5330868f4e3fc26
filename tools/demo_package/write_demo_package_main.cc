// Writes the demo package directory from the word list, and with the
// language-model corpora the phrase-based data too; whole-input answers
// (the interface wording, the dictionaries' participles, the verb senses
// of commands, which the wordings of all the files choose) are laid over
// the word list's, file by file.
//
//   write_demo_package WORDS.tsv OUT_DIR [CORPUS_DE.txt CORPUS_EN.txt
//                      [WHOLE_INPUT_ANSWERS.tsv...]]
//
// OUT_DIR (created when missing) receives the four merged dictionary files.
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/globals.h"
#include "tools/demo_package/demo_package.h"

namespace {

bool ReadFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  in.seekg(0, std::ios::end);
  text->resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(text->data(), static_cast<std::streamsize>(text->size()));
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc < 5) {
    std::cerr << "usage: " << argv[0]
              << " WORDS.tsv OUT_DIR [CORPUS_DE.txt CORPUS_EN.txt"
                 " [WHOLE_INPUT_ANSWERS.tsv...]]\n";
    return 2;
  }
  // The model's table builders report every matching.
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kWarning);
  namespace demo = translating::native_app::mergeddict::demo;
  std::string text;
  if (!ReadFile(argv[1], &text)) return 1;
  absl::StatusOr<demo::WordList> words = demo::ParseWordList(text);
  if (!words.ok()) {
    std::cerr << argv[1] << ": " << words.status() << "\n";
    return 1;
  }
  text.clear();
  std::vector<demo::WordList> answers_of_files;
  for (int file = 5; file < argc; ++file) {
    if (!ReadFile(argv[file], &text)) return 1;
    absl::StatusOr<demo::WordList> answers = demo::ParseWordList(text);
    if (!answers.ok()) {
      std::cerr << argv[file] << ": " << answers.status() << "\n";
      return 1;
    }
    // The dictionaries' senses first, before the interface wording lies
    // over them.
    demo::ExchangeOppositeSenses(*answers, &*words);
    answers_of_files.push_back(*std::move(answers));
    text.clear();
  }
  // The verb senses commands keep, chosen by the interface wording.
  std::vector<const demo::WordList*> wordings;
  for (const demo::WordList& answers : answers_of_files) wordings.push_back(&answers);
  for (demo::WordList& answers : answers_of_files) demo::ChooseVerbSenses(wordings, &answers);
  for (size_t file = 0; file < answers_of_files.size(); ++file) {
    if (absl::Status added = demo::AddWholeInputAnswers(answers_of_files[file], &*words);
        !added.ok()) {
      std::cerr << argv[file + 5] << ": " << added << "\n";
      return 1;
    }
    demo::TakeCatalogueSenses(answers_of_files[file], &*words);
  }
  demo::Corpora corpora;
  if (argc >= 5 &&
      (!ReadFile(argv[3], &corpora["de"]) || !ReadFile(argv[4], &corpora["en"]))) {
    return 1;
  }
  absl::StatusOr<demo::PackageFiles> files = demo::BuildPackage(*words, corpora);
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
