// Reorder models written by hand, for tests and fuzz seeds: nothing is
// trained. Header only.
#ifndef NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDER_MODEL_TESTING_H_
#define NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDER_MODEL_TESTING_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/common/mobile/writer/memory_image_writer.h"

namespace nlp_kelp {
namespace mobile {
namespace reorder_model_testing {

// What a reorder memory image holds; an empty string leaves its input out.
struct ReorderModelFiles {
  // Task parameters, e.g. the "tovan_parser" features.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string network;      // "network": EmbeddingNetworkProto bytes
  std::string pos_network;  // "pos-network"
  std::string tag_map;      // "tag-map": a term-frequency map
  std::string clusters;     // "approx-map-clusters": a string approx map
};

// A term-frequency map of `tags`, in that order.
inline std::string TermFrequencyMapOf(const std::vector<std::string>& tags) {
  std::string text = std::to_string(tags.size()) + "\n";
  for (const std::string& tag : tags) text += tag + " 1\n";
  return text;
}

inline std::string WriteReorderModel(const ReorderModelFiles& files) {
  TaskSpec spec;
  std::map<std::string, std::string> blobs;
  const std::pair<const char*, const std::string*> inputs[] = {
      {"network", &files.network},
      {"pos-network", &files.pos_network},
      {"tag-map", &files.tag_map},
      {"approx-map-clusters", &files.clusters},
  };
  for (const auto& [name, bytes] : inputs) {
    if (bytes->empty()) continue;
    TaskInput* input = spec.add_input();
    input->set_name(name);
    const std::string file_name = std::string(name) + ".bin";
    input->add_part()->set_file_name(file_name);
    blobs[file_name] = *bytes;
  }
  for (const auto& [name, value] : files.parameters) {
    TaskSpec::Parameter* parameter = spec.add_parameter();
    parameter->set_name(name);
    parameter->set_value(value);
  }
  return writer::WriteInMemoryModel(spec, blobs);
}

}  // namespace reorder_model_testing
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDER_MODEL_TESTING_H_
