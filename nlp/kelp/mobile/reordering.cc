#include "nlp/kelp/mobile/reordering.h"

#include <string>

#include "nlp/kelp/mobile/reordering.pb.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp::mobile {

bool AddPredictedOrderToSentence(const std::vector<int>& order,
                                 Sentence* sentence) {
  const int num_tokens = sentence->token_size();
  if (static_cast<int>(order.size()) != num_tokens) return false;
  for (const int index : order) {
    if (index < 0 || index >= num_tokens) return false;
  }
  ReorderingForSentence* reordering =
      sentence->MutableExtension(reordering_for_sentence);
  std::string text;
  for (int position = 0; position < num_tokens; ++position) {
    if (position > 0) text.push_back(' ');
    text.append(sentence->token(order[position]).word());
  }
  reordering->clear_predicted_reordered_text();
  reordering->add_predicted_reordered_text(std::move(text));
  reordering->clear_reordered_token_index();
  reordering->clear_reordered_position();
  for (int i = 0; i < num_tokens; ++i) {
    reordering->add_reordered_token_index(order[i]);
    reordering->add_reordered_position(-1);
  }
  for (int position = 0; position < num_tokens; ++position) {
    reordering->set_reordered_position(order[position], position);
  }
  return true;
}

}  // namespace nlp_kelp::mobile
