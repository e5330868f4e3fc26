#include <sys/mman.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "security/util/md5.h"
#include "security/util/merkledamgaard.h"
#include "security/util/sha1.h"
#include "security/util/sha224.h"
#include "security/util/sha256.h"
#include "security/util/sha384.h"
#include "security/util/sha512.h"

ABSL_DECLARE_FLAG(int32_t,
                  merkledamgaard_update_after_final_log_level);

namespace security {
namespace {

using ::testing::ElementsAre;

struct Algorithm {
  std::string name;
  std::function<std::unique_ptr<MerkleDamgaard>()> make;
  int digest_size;
  // Published test values (FIPS 180-4 examples, RFC 1321).
  std::string empty_hex;
  std::string abc_hex;
};

template <typename T>
std::unique_ptr<MerkleDamgaard> Make() {
  return std::make_unique<T>();
}

const std::vector<Algorithm>& Algorithms() {
  static const auto* const algorithms = new std::vector<Algorithm>{
      {"SHA1", Make<SHA1>, 20, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"SHA224", Make<SHA224>, 28,
       "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
       "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
      {"SHA256", Make<SHA256>, 32,
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"SHA384", Make<SHA384>, 48,
       "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da"
       "274edebfe76f65fbd51ad2f14898b95b",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
       "8086072ba1e7cc2358baeca134c825a7"},
      {"SHA512", Make<SHA512>, 64,
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
       "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {"MD5", Make<MD5>, 16, "d41d8cd98f00b204e9800998ecf8427e",
       "900150983cd24fb0d6963f7d28e17f72"},
  };
  return *algorithms;
}

std::string Hex(const std::string& bytes) { return absl::BytesToHexString(bytes); }

class DigestTest : public ::testing::TestWithParam<Algorithm> {};

TEST_P(DigestTest, PublishedValues) {
  const Algorithm& algorithm = GetParam();
  auto digest = algorithm.make();
  EXPECT_EQ(digest->GetName(), algorithm.name);
  EXPECT_EQ(digest->DigestSize(), algorithm.digest_size);
  EXPECT_EQ(digest->GetTraits()->digest_size(), algorithm.digest_size);
  EXPECT_EQ(digest->GetTraits(), algorithm.make()->GetTraits());

  digest->Reset();  // allowed on a new object, changes nothing
  const std::string empty = digest->Digest();
  EXPECT_EQ(empty.size(), static_cast<size_t>(algorithm.digest_size));
  EXPECT_EQ(Hex(empty), algorithm.empty_hex);

  digest->Reset();
  digest->Update("a", 1);
  digest->Update("b", 1);
  digest->Update(absl::string_view("c"));
  EXPECT_EQ(Hex(digest->Digest()), algorithm.abc_hex);
}

TEST_P(DigestTest, DigestIsTakenOnce) {
  auto digest = GetParam().make();
  digest->Update(absl::string_view("abc"));
  const std::string first = digest->Digest();
  EXPECT_EQ(digest->Digest(), first);
  const uint8_t* data = digest->DigestData();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), first.size()),
            first);
  EXPECT_EQ(digest->DigestData(), data);

  digest->Reset();
  digest->Update(absl::string_view("abc"));
  EXPECT_EQ(digest->Digest(), first);
}

// Computes the digest of a file with the openssl command-line tool.
std::string OpensslDigest(const std::string& algorithm,
                          const std::string& path) {
  const std::string command =
      absl::StrCat("openssl dgst -", algorithm, " -r ", path, " 2>&1");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string output;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
    output.append(buffer, n);
  }
  pclose(pipe);
  return output.substr(0, output.find(' '));
}

TEST_P(DigestTest, LargeInputInUnevenPiecesMatchesOpenssl) {
  std::string data((1 << 20) + 1, '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  const std::string path =
      absl::StrCat(::testing::TempDir(), "/digest_input_", GetParam().name);
  std::ofstream(path, std::ios::binary) << data;

  auto digest = GetParam().make();
  const size_t pieces[] = {1, 63, 64, 65, 127, 1000, 4096, 65537};
  size_t offset = 0;
  for (size_t i = 0; offset < data.size(); ++i) {
    const size_t n = std::min(pieces[i % 8], data.size() - offset);
    digest->Update(data.data() + offset, static_cast<int>(n));
    offset += n;
  }
  std::string openssl_name = GetParam().name;
  for (char& c : openssl_name) c = static_cast<char>(tolower(c));
  EXPECT_EQ(Hex(digest->Digest()), OpensslDigest(openssl_name, path));
  std::remove(path.c_str());
}

TEST_P(DigestTest, CloneAndCopyStateContinueIndependently) {
  auto digest = GetParam().make();
  digest->Update(absl::string_view("hello "));
  std::unique_ptr<MerkleDamgaard> clone = digest->Clone();
  auto copy = GetParam().make();
  copy->CopyState(*digest);
  EXPECT_EQ(clone->GetName(), GetParam().name);

  digest->Update(absl::string_view("world"));
  clone->Update(absl::string_view("world"));
  copy->Update(absl::string_view("there"));
  const std::string expected = digest->Digest();
  EXPECT_EQ(clone->Digest(), expected);

  auto direct = GetParam().make();
  direct->Update(absl::string_view("hello there"));
  EXPECT_EQ(copy->Digest(), direct->Digest());

  // A copy of a finalized object holds its digest.
  auto finished = GetParam().make();
  finished->CopyState(*digest);
  EXPECT_EQ(finished->Digest(), expected);
}

TEST_P(DigestTest, UpdateAfterDigestOnlyLogs) {
  auto digest = GetParam().make();
  digest->Update(absl::string_view("abc"));
  const std::string first = digest->Digest();
  {
    absl::CaptureLogSink capture;
    digest->Update(absl::string_view("more"));
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, absl::LogSeverity::kInfo);
    EXPECT_EQ(lines[0].file, "security/util/merkledamgaard-inl.h");
    EXPECT_EQ(lines[0].message,
              "Calling Update on a MerkleDamgaard hash function after "
              "finalization (a call to Digest) is undefined.");
  }
  digest->Reset();
  digest->Update(absl::string_view("abc"));
  EXPECT_EQ(digest->Digest(), first);
}

INSTANTIATE_TEST_SUITE_P(
    AllAlgorithms, DigestTest, ::testing::ValuesIn(Algorithms()),
    [](const ::testing::TestParamInfo<Algorithm>& info) {
      return info.param.name;
    });

TEST(DigestLogLevelTest, FlagChoosesTheSeverity) {
  const struct {
    int32_t level;
    absl::LogSeverity severity;
  } cases[] = {{-1, absl::LogSeverity::kInfo},
               {1, absl::LogSeverity::kWarning},
               {2, absl::LogSeverity::kError},
               {3, absl::LogSeverity::kFatal},
               {9, absl::LogSeverity::kError}};
  for (const auto& c : cases) {
    absl::SetFlag(&FLAGS_merkledamgaard_update_after_final_log_level, c.level);
    EXPECT_EQ(internal::UpdateAfterFinalizationSeverity(), c.severity)
        << c.level;
  }
  absl::SetFlag(&FLAGS_merkledamgaard_update_after_final_log_level, 2);
  SHA1 sha;
  sha.Digest();
  absl::CaptureLogSink capture;
  sha.Update("x", 1);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  absl::SetFlag(&FLAGS_merkledamgaard_update_after_final_log_level, -1);
}

TEST(DigestDeathTest, CloneAfterDigestIsFatal) {
  SHA256 sha;
  sha.Digest();
  EXPECT_DEATH(sha.Clone(),
               "sha256.cc:.*Check failed: !h_->finalized\\(\\)");
}

// Records the pieces the string form of Update hands on.
class PieceRecorder : public MerkleDamgaard {
 public:
  using MerkleDamgaard::Update;
  void Reset() override {}
  void Update(const void* data, int len) override { pieces.push_back(len); }
  const uint8_t* DigestData() override { return nullptr; }
  int DigestSize() const override { return 0; }
  const Traits* GetTraits() const override { return nullptr; }
  void CopyState(const MerkleDamgaard&) override {}
  std::unique_ptr<MerkleDamgaard> Clone() const override { return nullptr; }
  std::string GetName() const override { return ""; }

  std::vector<int> pieces;
};

TEST(MerkleDamgaardTest, StringUpdateSplitsAboveOneGibibyte) {
  // Address space only: the recorder never reads the bytes.
  const size_t size = (size_t{1} << 30) + 5;
  void* region = mmap(nullptr, size, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  PieceRecorder recorder;
  recorder.Update(absl::string_view(static_cast<const char*>(region), size));
  recorder.Update(absl::string_view());
  EXPECT_THAT(recorder.pieces, ElementsAre(1 << 30, 5, 0));
  munmap(region, size);
}

}  // namespace
}  // namespace security
