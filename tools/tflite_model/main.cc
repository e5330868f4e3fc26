// tflite_model: writes a .tflite model from a JSON description, or lists a
// model's operators, tensors and signatures.
//
//   tflite_model write DESCRIPTION.json OUT.tflite
//   tflite_model list MODEL.tflite

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/tflite/model.h"
#include "tools/tflite_model/model_json.h"

namespace {

int Usage() {
  std::cerr << "usage: tflite_model write DESCRIPTION.json OUT.tflite\n"
               "       tflite_model list MODEL.tflite\n";
  return 2;
}

bool ReadFile(const char* path, std::string* contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  *contents = buffer.str();
  return !in.bad();
}

int Write(const char* description_path, const char* out_path) {
  std::string description;
  if (!ReadFile(description_path, &description)) {
    std::cerr << "cannot read " << description_path << "\n";
    return 1;
  }
  absl::StatusOr<std::string> model =
      tflite::tools::WriteModelFromJson(description);
  if (!model.ok()) {
    std::cerr << description_path << ": " << model.status().message() << "\n";
    return 1;
  }
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(model->data(), static_cast<std::streamsize>(model->size()));
  out.close();
  if (!out) {
    std::cerr << "cannot write " << out_path << "\n";
    return 1;
  }
  return 0;
}

int List(const char* path) {
  auto model = tflite::FlatBufferModel::VerifyAndBuildFromFile(path);
  if (model == nullptr) {
    std::cerr << path << ": not a readable model\n";
    return 1;
  }
  absl::StatusOr<std::string> listing = tflite::tools::ListModel(*model);
  if (!listing.ok()) {
    std::cerr << path << ": " << listing.status().message() << "\n";
    return 1;
  }
  std::cout << *listing;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
  return Usage();
}
