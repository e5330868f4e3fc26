#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec_factory.h"

namespace i18n_yomira {
namespace dictionary {
namespace {

using ::testing::HasSubstr;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

const uint8_t* U8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(SystemDictionaryCodecTest, KeysExchangeAsciiAndKana) {
  const SystemDictionaryCodec codec;
  std::string encoded;
  codec.EncodeKey("か", &encoded);
  EXPECT_EQ(encoded, Bytes({0x0B}));
  encoded.clear();
  codec.EncodeKey("K", &encoded);
  EXPECT_EQ(encoded, "に");

  for (const std::string& text :
       {std::string("あa"), std::string("テスト・ー漢字xyz\x01\x7f"),
        std::string("a\0b", 3)}) {
    std::string once, twice;
    codec.EncodeKey(text, &once);
    EXPECT_EQ(codec.GetEncodedKeyLength(text), once.size()) << text;
    EXPECT_EQ(codec.GetDecodedKeyLength(once), text.size()) << text;
    codec.DecodeKey(once, &twice);
    EXPECT_EQ(twice, text);
  }
  EXPECT_EQ(codec.GetEncodedKeyLength("あa"), 4u);
}

TEST(SystemDictionaryCodecTest, ValuesUseTheCompactCodes) {
  struct Case {
    const char* text;
    std::string system;
    std::string internal;
  };
  const Case cases[] = {
      {"一", Bytes({0xFD, 0x4E}), Bytes({0xFD, 0x4E})},
      {"丁", Bytes({0x01, 0x01}), Bytes({0xB1, 0x01})},
      {"ア", Bytes({0xA0}), Bytes({0x56})},
      {"あ", Bytes({0x4C}), Bytes({0x02})},
      {"A", Bytes({0xFC, 0x41}), Bytes({0xFC, 0x41})},
      {"\xF0\x9F\x98\x80", Bytes({0xFF, 0x41, 0xF6}),
       Bytes({0xFF, 0x41, 0xF6})},                          // U+1F600
      {"\xF0\x90\x80\x81", Bytes({0xFF, 0x81, 0x01}),
       Bytes({0xFF, 0x81, 0x01})},                          // U+10001
      {"각", Bytes({0xFE, 0xAC, 0x01}), Bytes({0xFE, 0xAC, 0x01})},
  };
  const SystemDictionaryCodec system;
  const InternalSystemDictionaryCodec internal;
  for (const Case& c : cases) {
    std::string encoded, decoded;
    system.EncodeValue(c.text, &encoded);
    EXPECT_EQ(encoded, c.system) << c.text;
    system.DecodeValue(encoded, &decoded);
    EXPECT_EQ(decoded, c.text);
    encoded.clear();
    decoded.clear();
    internal.EncodeValue(c.text, &encoded);
    EXPECT_EQ(encoded, c.internal) << c.text;
    internal.DecodeValue(encoded, &decoded);
    EXPECT_EQ(decoded, c.text);
  }
}

TEST(SystemDictionaryCodecTest, ValueDecodersStopAtTheEnd) {
  const InternalSystemDictionaryCodec internal;
  const SystemDictionaryCodec system;
  // Every code cut by the end gives only the characters before it.
  for (const std::string& cut :
       {Bytes({0x02, 0xFF}), Bytes({0x02, 0xFF, 0x01}),
        Bytes({0x02, 0xFE, 0x30}), Bytes({0x02, 0xFC}), Bytes({0x02, 0xB1})}) {
    std::string decoded;
    internal.DecodeValue(cut, &decoded);
    EXPECT_EQ(decoded, "あ");
  }
  std::string decoded;
  system.DecodeValue(Bytes({0x4C, 0x01}), &decoded);
  EXPECT_EQ(decoded, "あ");
  // A lead byte 0 is skipped by the internal layout.
  decoded.clear();
  internal.DecodeValue(Bytes({0x00, 0x02, 0x00}), &decoded);
  EXPECT_EQ(decoded, "あ");
  decoded.clear();
  internal.DecodeValue("", &decoded);
  EXPECT_EQ(decoded, "");
}

struct TokenSpec {
  int pos_type = TokenInfo::POS_IN_TOKEN;
  int value_type = TokenInfo::VALUE_IN_TRIE;
  int cost_type = TokenInfo::COST_DEFAULT;
  int32_t id = 0;
  int32_t pos_index = -1;
  int32_t cost = 0;
  uint16_t lid = 0;
  uint16_t rid = 0;
  uint8_t attributes = 0;
};

class TokenList {
 public:
  explicit TokenList(const std::vector<TokenSpec>& specs) {
    for (const TokenSpec& spec : specs) {
      tokens_.push_back(std::make_unique<Token>());
      Token* token = tokens_.back().get();
      token->cost = spec.cost;
      token->lid = spec.lid;
      token->rid = spec.rid;
      token->attributes = spec.attributes;
      TokenInfo info(token);
      info.pos_type = spec.pos_type;
      info.value_type = spec.value_type;
      info.cost_type = spec.cost_type;
      info.id_in_value_trie = spec.id;
      info.id_in_frequent_pos_map = spec.pos_index;
      infos_.push_back(info);
    }
  }
  const std::vector<TokenInfo>& infos() const { return infos_; }

 private:
  std::vector<std::unique_ptr<Token>> tokens_;
  std::vector<TokenInfo> infos_;
};

void DeleteTokens(std::vector<TokenInfo>* infos) {
  for (TokenInfo& info : *infos) delete info.token;
  infos->clear();
}

TEST(SystemDictionaryCodecTest, CrammedValueIdGoesIntoTheFlags) {
  TokenSpec spec;
  spec.pos_type = TokenInfo::POS_FREQUENT;
  spec.pos_index = 9;
  spec.cost = 0x0102;
  spec.id = 0x2A1234;
  const TokenList tokens({spec});
  const SystemDictionaryCodec system;
  std::string out;
  ASSERT_TRUE(system.EncodeTokens(tokens.infos(), &out).ok());
  EXPECT_EQ(out, Bytes({0xEA, 9, 0x01, 0x02, 0x34, 0x12}));

  const InternalSystemDictionaryCodec internal;
  ASSERT_TRUE(internal.EncodeTokens(tokens.infos(), &out).ok());
  EXPECT_EQ(out, Bytes({0xEA, 0x01, 0x02, 9, 0x34, 0x12}));

  Token token;
  TokenInfo info(&token);
  int read = 0;
  EXPECT_FALSE(internal.DecodeToken(U8(out), U8(out) + out.size(), &info,
                                    &read));
  EXPECT_EQ(read, 6);
  EXPECT_EQ(info.id_in_value_trie, 0x2A1234);
  EXPECT_EQ(info.pos_type, TokenInfo::POS_FREQUENT);
  EXPECT_EQ(info.id_in_frequent_pos_map, 9);
  EXPECT_EQ(token.cost, 0x0102);
}

TEST(SystemDictionaryCodecTest, TokensRoundTripThroughBothCodecs) {
  std::vector<TokenSpec> specs(5);
  specs[0].lid = 0x123;
  specs[0].rid = 0xFED;
  specs[0].cost = 32767;
  specs[0].id = 0x3FFFFF;
  specs[0].attributes = 1;
  specs[1].lid = specs[1].rid = 4095;
  specs[1].value_type = TokenInfo::VALUE_IS_KEY;
  specs[1].cost_type = TokenInfo::COST_SMALL_ENCODING_ALLOWED;
  specs[1].cost = 0x1234;
  specs[2].pos_type = TokenInfo::POS_SAME_AS_PREVIOUS;
  specs[2].value_type = TokenInfo::VALUE_SAME_AS_PREVIOUS;
  specs[3].value_type = TokenInfo::VALUE_IS_KATAKANA_KEY;
  specs[3].lid = 7;
  specs[3].rid = 8;
  specs[4].pos_type = TokenInfo::POS_FREQUENT;
  specs[4].pos_index = 255;
  specs[4].id = 0x10000;
  const TokenList tokens(specs);
  const SystemDictionaryCodec system;
  const InternalSystemDictionaryCodec internal;
  for (const SystemDictionaryCodecInterface* codec :
       std::vector<const SystemDictionaryCodecInterface*>{&system,
                                                          &internal}) {
    std::string out;
    ASSERT_TRUE(codec->EncodeTokens(tokens.infos(), &out).ok());
    std::vector<TokenInfo> decoded;
    codec->DecodeTokens(U8(out), U8(out) + out.size(), &decoded);
    ASSERT_EQ(decoded.size(), 5u);
    EXPECT_EQ(decoded[0].token->lid, 0x123);
    EXPECT_EQ(decoded[0].token->rid, 0xFED);
    EXPECT_EQ(decoded[0].token->cost, 32767);
    EXPECT_EQ(decoded[0].token->attributes, 1);
    EXPECT_EQ(decoded[0].id_in_value_trie, 0x3FFFFF);
    EXPECT_EQ(decoded[1].token->lid, 4095);
    EXPECT_EQ(decoded[1].token->rid, 4095);
    EXPECT_EQ(decoded[1].token->cost, 0x1200);
    EXPECT_EQ(decoded[1].value_type, TokenInfo::VALUE_IS_KEY);
    EXPECT_EQ(decoded[2].pos_type, TokenInfo::POS_SAME_AS_PREVIOUS);
    EXPECT_EQ(decoded[2].value_type, TokenInfo::VALUE_SAME_AS_PREVIOUS);
    EXPECT_EQ(decoded[3].value_type, TokenInfo::VALUE_IS_KATAKANA_KEY);
    EXPECT_EQ(decoded[3].token->rid, 8);
    EXPECT_EQ(decoded[4].id_in_frequent_pos_map, 255);
    EXPECT_EQ(decoded[4].id_in_value_trie, 0x10000);

    // Skipping walks the same token boundaries.
    const uint8_t* p = U8(out);
    std::vector<int> ids;
    int value_id, read;
    bool more = true;
    while (more) {
      more = codec->ReadTokenForReverseLookup(p, U8(out) + out.size(),
                                              &value_id, &read);
      ASSERT_GT(read, 0);
      ids.push_back(value_id);
      p += read;
    }
    EXPECT_EQ(p, U8(out) + out.size());
    EXPECT_EQ(ids, (std::vector<int>{0x3FFFFF, -1, -1, -1, 0x10000}));

    // A stream cut anywhere decodes only its whole tokens.
    for (size_t n = 0; n < out.size(); ++n) {
      const std::string cut = out.substr(0, n);
      std::vector<TokenInfo> partial;
      codec->DecodeTokens(U8(cut), U8(cut) + n, &partial);
      EXPECT_LT(partial.size(), 5u);
      DeleteTokens(&partial);
    }
    DeleteTokens(&decoded);
  }
}

TEST(SystemDictionaryCodecTest, SameAsPreviousPosWithSmallCostSkipsTwoBytes) {
  const SystemDictionaryCodec codec;
  const std::string token = Bytes({0x80 | 0x0C | 0x01, 0x92, 0x7E});
  int value_id = 0, read = 0;
  EXPECT_FALSE(codec.ReadTokenForReverseLookup(U8(token), U8(token) + 3,
                                               &value_id, &read));
  EXPECT_EQ(read, 2);
  EXPECT_EQ(value_id, -1);
}

TEST(SystemDictionaryCodecTest, LimitViolationsAreErrorsAndAppendNothing) {
  struct Case {
    std::vector<TokenSpec> specs;
    const char* message;
  };
  TokenSpec too_costly;
  too_costly.cost = 32768;
  TokenSpec big_pos;
  big_pos.lid = 4096;
  TokenSpec big_id;
  big_id.id = 1 << 22;
  TokenSpec same_pos;
  same_pos.pos_type = TokenInfo::POS_SAME_AS_PREVIOUS;
  TokenSpec same_value;
  same_value.value_type = TokenInfo::VALUE_SAME_AS_PREVIOUS;
  TokenSpec no_index;
  no_index.pos_type = TokenInfo::POS_FREQUENT;
  const Case cases[] = {
      {{too_costly}, "Assuming cost is within 15bits."},
      {{big_pos}, "Too large pos id: lid 4096, rid 0"},
      {{big_id}, "Too large word trie (should be less than 2^22)\t4194304"},
      {{same_pos}, "First token cannot become the SameAsPrevPos."},
      {{same_value}, "First token cannot become the SameAsPrevValue."},
      {{no_index}, "id >= 0"},
  };
  const SystemDictionaryCodec codec;
  for (const Case& c : cases) {
    const TokenList tokens(c.specs);
    std::string out = "old";
    const absl::Status status = codec.EncodeTokens(tokens.infos(), &out);
    EXPECT_THAT(status.message(), HasSubstr(c.message));
    EXPECT_EQ(out, "");
    out = "kept";
    EXPECT_FALSE(codec.EncodeToken(tokens.infos(), 0, &out).ok());
    EXPECT_EQ(out, "kept");
  }
  const TokenList empty({});
  std::string out;
  EXPECT_THAT(codec.EncodeToken(empty.infos(), 0, &out).message(),
              HasSubstr("index < tokens.size()"));
}

TEST(SystemDictionaryCodecFactoryTest, DefaultsToTheInternalCodec) {
  SystemDictionaryCodecInterface* codec =
      SystemDictionaryCodecFactory::GetCodec();
  ASSERT_NE(codec, nullptr);
  EXPECT_EQ(codec->GetSectionNameForKey(), "key");
  EXPECT_EQ(SystemDictionaryCodecFactory::GetCodec(), codec);
  SystemDictionaryCodec other;
  SystemDictionaryCodecFactory::SetCodec(&other);
  EXPECT_EQ(SystemDictionaryCodecFactory::GetCodec(), &other);
  SystemDictionaryCodecFactory::SetCodec(codec);
}

}  // namespace
}  // namespace dictionary
}  // namespace i18n_yomira
