#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"

#include "nlp/kelp/components/common/mobile/lite_logging.h"
#include "nlp/kelp/components/common/mobile/lite_strings.h"
#include "nlp/kelp/components/common/mobile/task_context.h"

namespace nlp_kelp {
namespace mobile {

std::string GenericEmbeddingFeatureExtractor::GetParamName(
    const std::string& name) const {
  std::string param_name;
  LiteStrAppend(&param_name, prefix_, "_", name);
  return param_name;
}

bool GenericEmbeddingFeatureExtractor::Setup(TaskContext* context) {
  const std::string features = context->Get(GetParamName("features"), "");
  const std::string names = context->Get(GetParamName("embedding_names"), "");
  const std::string dims = context->Get(GetParamName("embedding_dims"), "");
  for (const StringPiece piece : LiteStrSplit(features, ';')) {
    embedding_fml_.push_back(piece.ToString());
  }
  for (const StringPiece piece : LiteStrSplit(names, ';')) {
    embedding_names_.push_back(piece.ToString());
  }
  for (const StringPiece piece : LiteStrSplit(dims, ';')) {
    const std::string text = piece.ToString();
    int dim = 0;
    if (!LiteAtoi(text.c_str(), &dim)) {
      KELPM_LOG(ERROR) << "Unable to parse " << text;
      return false;
    }
    embedding_dims_.push_back(dim);
  }
  return true;
}

}  // namespace mobile
}  // namespace nlp_kelp
