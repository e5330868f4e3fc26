// Writing a reorderer's predicted order into its sentence.
#ifndef NLP_KELP_MOBILE_REORDERING_H_
#define NLP_KELP_MOBILE_REORDERING_H_

#include <vector>

namespace nlp_kelp::mobile {

class Sentence;

// `order` holds, per position of the reordered sentence, the index of the
// source token put there. Sets the sentence's reordering_for_sentence
// extension: one predicted text (the words in that order, single spaces),
// reordered_token_index = order, reordered_position = its inverse (-1 for a
// token no position names); its other fields stay. False, writing nothing,
// when `order` does not have one element per token or names a token that
// does not exist.
bool AddPredictedOrderToSentence(const std::vector<int>& order,
                                 Sentence* sentence);

}  // namespace nlp_kelp::mobile

#endif  // NLP_KELP_MOBILE_REORDERING_H_
