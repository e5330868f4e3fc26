#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

using dictionary::Token;
using dictionary::TokenInfo;
using ::testing::HasSubstr;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

const uint8_t* U8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(ReverseDictionaryCodecTest, KeysUseTheCompactCode) {
  const ReverseDictionaryCodec codec;
  struct Case {
    std::string text;
    std::string encoded;
  };
  const Case cases[] = {{"漢", Bytes({0xD2, 0x22})},
                        {"ア", Bytes({0x56})},
                        {"A", Bytes({0xFC, 0x41})},
                        {"　", Bytes({0xFD, 0x30})},
                        {"東京タワーへ", ""}};
  for (const Case& c : cases) {
    std::string encoded, decoded;
    codec.EncodeKey(c.text, &encoded);
    if (!c.encoded.empty()) EXPECT_EQ(encoded, c.encoded) << c.text;
    EXPECT_EQ(codec.GetEncodedKeyLength(c.text), encoded.size());
    EXPECT_EQ(codec.GetDecodedKeyLength(encoded), c.text.size());
    codec.DecodeKey(encoded, &decoded);
    EXPECT_EQ(decoded, c.text);
  }
}

TEST(ReverseDictionaryCodecTest, ValuesPutHiraganaInOneByte) {
  const ReverseDictionaryCodec codec;
  std::string encoded, decoded;
  codec.EncodeValue("きょう", &encoded);
  EXPECT_EQ(encoded, Bytes({0x0D, 0x77, 0x06}));
  codec.EncodeValue(encoded, &decoded);
  EXPECT_EQ(decoded, "きょう");
  encoded.clear();
  codec.EncodeValue("ゞ・ー～", &encoded);
  EXPECT_EQ(encoded, "^#$%");
}

struct TokenOwner {
  std::vector<std::unique_ptr<Token>> tokens;
  std::vector<TokenInfo> infos;
  TokenInfo* Add(int32_t cost, int32_t id) {
    tokens.push_back(std::make_unique<Token>());
    tokens.back()->cost = cost;
    infos.emplace_back(tokens.back().get());
    infos.back().id_in_value_trie = id;
    return &infos.back();
  }
};

TEST(ReverseDictionaryCodecTest, TokenBytes) {
  const ReverseDictionaryCodec codec;
  TokenOwner owner;
  TokenInfo* info = owner.Add(0x1234, 7);
  info->pos_type = TokenInfo::POS_FREQUENT;
  info->id_in_frequent_pos_map = 5;
  std::string out;
  ASSERT_TRUE(codec.EncodeTokens(owner.infos, &out).ok());
  EXPECT_EQ(out, Bytes({0xC8, 0x12, 0x34, 0x05, 0x07, 0x00}));

  owner.infos[0].accent_encoding_type = TokenInfo::ACCENT_IN_VALUE;
  owner.infos[0].accent_type = 3;
  owner.infos[0].cost_type = TokenInfo::COST_SMALL_ENCODING_ALLOWED;
  ASSERT_TRUE(codec.EncodeTokens(owner.infos, &out).ok());
  EXPECT_EQ(out, Bytes({0xC3, 0x92, 0x05, 0x07, 0x00}));
  Token token;
  TokenInfo decoded(&token);
  int read = 0;
  EXPECT_FALSE(codec.DecodeToken(U8(out), U8(out) + out.size(), &decoded,
                                 &read));
  EXPECT_EQ(read, 5);
  EXPECT_EQ(token.cost, 0x1200);
  EXPECT_EQ(decoded.accent_type, 3);
  EXPECT_EQ(decoded.accent_encoding_type, TokenInfo::ACCENT_IN_VALUE);
  EXPECT_EQ(decoded.id_in_value_trie, 7);
  EXPECT_EQ(decoded.id_in_frequent_pos_map, 5);

  // A small cost keeps two bytes; an id of 2^16 takes three.
  owner.tokens[0]->cost = 200;
  owner.infos[0].id_in_value_trie = 0x10000;
  ASSERT_TRUE(codec.EncodeTokens(owner.infos, &out).ok());
  EXPECT_EQ(out, Bytes({0x83, 0x00, 200, 0x05, 0x00, 0x00, 0x01}));
}

TEST(ReverseDictionaryCodecTest, TokensRoundTripAndStopAtTheEnd) {
  const ReverseDictionaryCodec codec;
  TokenOwner owner;
  TokenInfo* full = owner.Add(32767, (1 << 24) - 1);
  full->token->lid = 0xABC;
  full->token->rid = 0x123;
  TokenInfo* single = owner.Add(5, 0);
  single->token->lid = single->token->rid = 300;
  single->accent_encoding_type = TokenInfo::ACCENT_IN_VALUE;
  single->accent_type = 7;
  TokenInfo* same = owner.Add(0, 1);
  same->pos_type = TokenInfo::POS_SAME_AS_PREVIOUS;
  std::string out;
  ASSERT_TRUE(codec.EncodeTokens(owner.infos, &out).ok());

  std::vector<TokenInfo> decoded;
  codec.DecodeTokens(U8(out), U8(out) + out.size(), &decoded);
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0].token->lid, 0xABC);
  EXPECT_EQ(decoded[0].token->rid, 0x123);
  EXPECT_EQ(decoded[0].id_in_value_trie, (1 << 24) - 1);
  EXPECT_EQ(decoded[0].accent_encoding_type, TokenInfo::ACCENT_NONE);
  EXPECT_EQ(decoded[1].token->rid, 300);
  EXPECT_EQ(decoded[1].accent_type, 7);
  EXPECT_EQ(decoded[2].pos_type, TokenInfo::POS_SAME_AS_PREVIOUS);
  for (TokenInfo& info : decoded) delete info.token;

  for (size_t n = 0; n < out.size(); ++n) {
    const std::unique_ptr<char[]> cut(new char[n + 1]);
    std::copy(out.begin(), out.begin() + n, cut.get());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(cut.get());
    std::vector<TokenInfo> partial;
    codec.DecodeTokens(p, p + n, &partial);
    EXPECT_LT(partial.size(), 3u);
    for (TokenInfo& info : partial) delete info.token;
  }
}

TEST(ReverseDictionaryCodecTest, LimitViolationsAreErrors) {
  const ReverseDictionaryCodec codec;
  struct Case {
    void (*damage)(TokenInfo*);
    const char* message;
  };
  const Case cases[] = {
      {[](TokenInfo* i) { i->token->cost = 40000; },
       "Assuming cost is within 15bits."},
      {[](TokenInfo* i) { i->token->rid = 5000; },
       "Too large pos id: lid 0, rid 5000"},
      {[](TokenInfo* i) { i->id_in_value_trie = 1 << 24; },
       "Too large word trie: ID = 16777216, limit = 16777215"},
      {[](TokenInfo* i) { i->pos_type = TokenInfo::POS_SAME_AS_PREVIOUS; },
       "First token cannot become the SameAsPrevPos."},
      {[](TokenInfo* i) {
         i->accent_encoding_type = TokenInfo::ACCENT_IN_VALUE;
         i->accent_type = 8;
       },
       "token_info.accent_type <= kCrammedAccentMax"},
  };
  for (const Case& c : cases) {
    TokenOwner owner;
    c.damage(owner.Add(0, 0));
    std::string out;
    EXPECT_THAT(codec.EncodeTokens(owner.infos, &out).message(),
                HasSubstr(c.message));
    EXPECT_EQ(out, "");
  }
}

TEST(ReverseDictionaryCodecTest, ReverseLookupIsNotSupported) {
  const ReverseDictionaryCodec codec;
  absl::CaptureLogSink capture;
  const std::string token = Bytes({0xC8, 0, 1, 0, 0, 0});
  int value_id = 0, read = 5;
  EXPECT_FALSE(codec.ReadTokenForReverseLookup(U8(token), U8(token) + 6,
                                               &value_id, &read));
  EXPECT_EQ(value_id, -1);
  EXPECT_EQ(read, 0);
  EXPECT_THAT(capture.Messages(),
              testing::ElementsAre(
                  "ReadTokenForReverseLookup() is not supported."));
}

}  // namespace
}  // namespace tokenizer
}  // namespace i18n_yomira
