// The description of a small hybrid model over the copy networks
// (platform/tflite/writer), for tests that build a real Translator: files
// "enc.tflite", "init.tflite", "step.tflite", "wpm.pb" and "vocab.txt";
// batch-major, two hypotheses per beam, ids 1 (start) and 2 (end).
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_API_TRANSLATOR_TESTING_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_API_TRANSLATOR_TESTING_H_

#include "translating/offline/translator/api/translator.h"

namespace translating::offline::translator::testing {

inline Translator::TranslationModelSpec HybridCopyModelSpec() {
  Translator::TranslationModelSpec spec;
  spec.add_source_languages("en");
  spec.add_target_languages("de");
  auto* params = spec.mutable_hybrid_model_params();
  (*params->mutable_tflite_model_paths())["encoder_0"] = "enc.tflite";
  (*params->mutable_tflite_model_paths())["decoder_init_0"] = "init.tflite";
  (*params->mutable_tflite_model_paths())["decoder_step_0"] = "step.tflite";
  auto* decoder = params->mutable_decoder_params();
  decoder->set_max_length_multiplier(2);
  auto* search = decoder->mutable_beam_search_params();
  search->set_num_hyps_per_beam(2);
  search->set_start_id(1);
  search->set_eos_id(2);
  search->set_masked_end_id(-1);
  search->set_eos_score_margin(1.0f);
  auto* inference = params->mutable_inference_params();
  inference->set_batch_major(true);
  inference->set_max_sequence_length(50);
  inference->set_max_batch_size(8);
  for (auto* wpm : {params->mutable_source_wpm_params(),
                    params->mutable_target_wpm_params()}) {
    wpm->set_model_file("wpm.pb");
    wpm->set_vocab_file("vocab.txt");
  }
  return spec;
}

}  // namespace translating::offline::translator::testing

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_API_TRANSLATOR_TESTING_H_
