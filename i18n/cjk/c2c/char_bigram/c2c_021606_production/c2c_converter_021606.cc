#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_converter_021606.h"

#include <cstring>

#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_dictionary.h"

namespace c2c_021606_production {
namespace {

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// 1 plus the continuation bytes after the first byte, at most `remaining`.
int CharLength(const char* p, int remaining) {
  int length = 1;
  while (length < remaining && IsContinuationByte(p[length])) ++length;
  return length;
}

void LoadTable(const C2CDictionaryEntry& entry,
               std::unique_ptr<SortedArrayBT>* slot) {
  slot->reset(SortedArrayBT::CreateSortedArray(entry.data, entry.size));
}

}  // namespace

C2CConverter021606::C2CConverter021606(const char* argument) {
  bool sc2tc_unigram_loaded = false;
  bool sc2tc_bigram_loaded = false;
  bool tc2sc_unigram_loaded = false;
  bool tc2sc_bigram_loaded = false;
  for (const C2CDictionaryEntry* entry = c2c_dictionary_create();
       entry->name != nullptr; ++entry) {
    if (std::strcmp(entry->name, "Q_C2C.dic.sc2tc_unigram") == 0) {
      LoadTable(*entry, &sc2tc_unigram_);
      sc2tc_unigram_loaded = true;
    } else if (std::strcmp(entry->name, "Q_C2C.dic.sc2tc_bigram") == 0) {
      LoadTable(*entry, &sc2tc_bigram_);
      sc2tc_bigram_loaded = true;
    } else if (std::strcmp(entry->name, "Q_C2C.dic.tc2sc_unigram") == 0) {
      LoadTable(*entry, &tc2sc_unigram_);
      tc2sc_unigram_loaded = true;
    } else if (std::strcmp(entry->name, "Q_C2C.dic.tc2sc_bigram") == 0) {
      LoadTable(*entry, &tc2sc_bigram_);
      tc2sc_bigram_loaded = true;
    } else {
      C2C_ASSERT(false);
    }
  }
  C2C_ASSERT(sc2tc_unigram_loaded && sc2tc_bigram_loaded &&
             tc2sc_unigram_loaded && tc2sc_bigram_loaded);
}

C2CConverter021606::~C2CConverter021606() = default;

bool C2CConverter021606::Convert(const char* input, int input_len,
                                 char* output, int* output_len,
                                 C2CDirection direction) const {
  if (*output_len < input_len) return false;
  *output_len = input_len;
  const SortedArrayBT& unigram =
      direction == SC2TC ? *sc2tc_unigram_ : *tc2sc_unigram_;
  const SortedArrayBT& bigram =
      direction == SC2TC ? *sc2tc_bigram_ : *tc2sc_bigram_;
  const auto* in = reinterpret_cast<const uint8_t*>(input);
  auto* out = reinterpret_cast<uint8_t*>(output);
  int i = 0;
  while (i < input_len) {
    const int remaining = input_len - i;
    if (remaining == 1) {
      out[i] = in[i];
      ++i;
      continue;
    }
    const int length = CharLength(input + i, remaining);
    if (length != 3) {
      std::memcpy(out + i, in + i, length);
      i += length;
      continue;
    }
    if (remaining >= 5 &&
        CharLength(input + i + 3, remaining - 3) == 3 &&
        bigram.GetValueByteAligned(in + i, out + i)) {
      i += 6;
      continue;
    }
    if (!unigram.GetValueByteAligned(in + i, out + i)) {
      std::memcpy(out + i, in + i, 3);
    }
    i += 3;
  }
  return true;
}

}  // namespace c2c_021606_production
