// Small tagger models written by hand, for tests, fuzz seeds and
// benchmarks: nothing is trained. Header only.
#ifndef NLP_KELP_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_TESTING_H_
#define NLP_KELP_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_TESTING_H_

#include <map>
#include <string>

#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/common/mobile/writer/memory_image_writer.h"

namespace nlp_kelp {
namespace mobile {
namespace pos_tagger_testing {

// A network over the feature "word-byte" (the first byte of the word) whose
// output k wins for a word starting with 'a' + k, k < num_outputs.
inline EmbeddingNetworkProto FirstLetterNetwork(int num_outputs) {
  EmbeddingNetworkProto network;
  MatrixParams* embedding = network.add_embeddings();
  embedding->set_rows(257);
  embedding->set_cols(num_outputs);
  for (int row = 0; row < 257; ++row) {
    for (int col = 0; col < num_outputs; ++col) {
      embedding->add_value(row == 'a' + col ? 1.0f : 0.0f);
    }
  }
  network.add_embedding_num_features(1);
  MatrixParams* softmax = network.mutable_softmax();
  softmax->set_rows(num_outputs);
  softmax->set_cols(num_outputs);
  for (int row = 0; row < num_outputs; ++row) {
    for (int col = 0; col < num_outputs; ++col) {
      softmax->add_value(row == col ? 1.0f : 0.0f);
    }
  }
  MatrixParams* bias = network.mutable_softmax_bias();
  bias->set_rows(num_outputs);
  bias->set_cols(1);
  for (int k = 0; k < num_outputs; ++k) bias->add_value(0.0f);
  return network;
}

// A tagger model: "tag-map" and, unless empty, "pos-network", with the
// feature configuration FirstLetterNetwork expects for `dims` outputs.
inline std::string WriteTaggerModel(const std::string& tag_map,
                                    const std::string& network_bytes,
                                    int dims,
                                    const std::string& features = "word-byte") {
  TaskSpec spec;
  std::map<std::string, std::string> files = {{"tags.txt", tag_map}};
  TaskInput* tags = spec.add_input();
  tags->set_name("tag-map");
  tags->add_part()->set_file_name("tags.txt");
  if (!network_bytes.empty()) {
    TaskInput* network = spec.add_input();
    network->set_name("pos-network");
    network->add_part()->set_file_name("pos.pb");
    files["pos.pb"] = network_bytes;
  }
  const std::pair<const char*, std::string> parameters[] = {
      {"tovan_simple_pos_features", features},
      {"tovan_simple_pos_embedding_names", "bytes"},
      {"tovan_simple_pos_embedding_dims", std::to_string(dims)},
      {"pos_model_version", "2"},
  };
  for (const auto& [name, value] : parameters) {
    TaskSpec::Parameter* parameter = spec.add_parameter();
    parameter->set_name(name);
    parameter->set_value(value);
  }
  return writer::WriteInMemoryModel(spec, files);
}

}  // namespace pos_tagger_testing
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_TESTING_H_
