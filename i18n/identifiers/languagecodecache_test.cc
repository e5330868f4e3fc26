// The converter's result cache: its records, its eviction with the real key
// and value types, and the converter under concurrent use.

#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace i18n_identifiers {
namespace {

using CacheKey = LanguageCodeConverter::CacheKey;
using CacheValue = LanguageCodeConverter::CacheValue;
using Cache = LanguageCodeConverter::Cache;

const LanguageCodeConverter& CachedConverter() {
  return *LanguageCodeConverter::GetSingleton();
}

void Insert(Cache* cache, CacheKey::Type type, absl::string_view text) {
  cache->Insert(CacheKey(type, text), CacheValue(CachedConverter().FromOther(text)));
}

bool Contains(Cache* cache, CacheKey::Type type, absl::string_view text) {
  CacheValue value;
  if (!cache->Lookup(CacheKey(type, text), &value)) return false;
  EXPECT_EQ(value.get()->ToString(), CachedConverter().FromOther(text).ToString());
  return true;
}

TEST(LanguageCodeCacheTest, KeysCompareTypeAndText) {
  const CacheKey strict(CacheKey::kStrictFolding, "en-us");
  EXPECT_EQ(strict.bytes(), "1en-us");
  EXPECT_EQ(strict, CacheKey(CacheKey::kStrictFolding, "en-us"));
  EXPECT_FALSE(strict == CacheKey(CacheKey::kDistinguishing, "en-us"));
  EXPECT_FALSE(strict == CacheKey(CacheKey::kStrictFolding, "en-u"));
  EXPECT_EQ(CacheKey(CacheKey::kLenientFolding, "").bytes(), "2");
  EXPECT_EQ(CacheKey().bytes(), "");

  CacheKey moved = CacheKey(CacheKey::kStrictFolding, "fr");
  CacheKey target = std::move(moved);
  EXPECT_EQ(target.bytes(), "1fr");
  EXPECT_EQ(moved.bytes(), "");  // NOLINT(bugprone-use-after-move)
}

TEST(LanguageCodeCacheTest, ValuesAreCopiedDeeply) {
  const CacheValue stored(CachedConverter().FromOther("de-u-co-phonebk"));
  CacheValue copy;
  copy = stored;
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_NE(copy.get(), stored.get());
  EXPECT_EQ(*copy.get(), *stored.get());
  EXPECT_THAT(copy.get()->options(),
              testing::ElementsAre(testing::Pair("co", "phonebk")));
}

TEST(LanguageCodeCacheDeathTest, CopyNeedsAnEmptyTargetAndAFullSource) {
  const CacheValue full(CachedConverter().FromOther("en"));
  const CacheValue empty;
  EXPECT_DEATH(
      {
        CacheValue target(CachedConverter().FromOther("fr"));
        target = full;
      },
      "!ptr_");
  EXPECT_DEATH(
      {
        CacheValue target;
        target = empty;
      },
      "other.ptr_");
}

TEST(LanguageCodeCacheTest, TheTenthKeyEvictsTheFirst) {
  Cache cache(9);
  ASSERT_EQ(cache.bucket_count(), 1u);
  const char* kTexts[] = {"en", "fr", "de", "es", "it",
                          "pt", "nl", "sv", "da", "fi"};
  for (const char* text : kTexts) {
    Insert(&cache, CacheKey::kStrictFolding, text);
  }
  EXPECT_FALSE(Contains(&cache, CacheKey::kStrictFolding, "en"));
  for (int i = 1; i < 10; ++i) {
    EXPECT_TRUE(Contains(&cache, CacheKey::kStrictFolding, kTexts[i]))
        << kTexts[i];
  }
}

TEST(LanguageCodeCacheTest, TypesMakeSeparateEntries) {
  Cache cache(9);
  cache.Insert(CacheKey(CacheKey::kStrictFolding, "he"),
               CacheValue(CachedConverter().FromOther("he")));
  cache.Insert(
      CacheKey(CacheKey::kDistinguishing, "he"),
      CacheValue(CachedConverter().FromOtherGeneral("he", DISTINGUISH_SYNONYMS)));
  CacheValue folded;
  CacheValue kept;
  ASSERT_TRUE(cache.Lookup(CacheKey(CacheKey::kStrictFolding, "he"), &folded));
  ASSERT_TRUE(cache.Lookup(CacheKey(CacheKey::kDistinguishing, "he"), &kept));
  EXPECT_EQ(folded.get()->ToString(), "iw");
  EXPECT_EQ(kept.get()->ToString(), "he");
  CacheValue none;
  EXPECT_FALSE(cache.Lookup(CacheKey(CacheKey::kLenientFolding, "he"), &none));
  EXPECT_EQ(none.get(), nullptr);
}

TEST(LanguageCodeCacheTest, DefaultCapacity) {
  EXPECT_EQ(Cache(424).bucket_count(), 48u);
}

// Far more distinct texts than the converter's cache holds, in three kinds
// of parse, so that threads keep evicting and refilling shared buckets.
std::vector<std::string> ManyTags() {
  std::vector<std::string> tags;
  const char* kLanguages[] = {"en", "fr", "de",     "es", "sr",
                              "zh", "he", "sh",     "pt", "nb",
                              "ja", "ar", "x-bork", "tl", "cnr"};
  const char* kRegions[] = {"",    "-us", "_GB", "-419",  "-ME",      "-tw",
                            "-BR", "-aa", "-DE", "-Latn", "-Hant-HK", "-rs"};
  const char* kSuffixes[] = {"",        "-u-nu-latn", "@calendar=gregorian",
                             "-x-priv", "-t-it",      "-abc",
                             "-rozaj"};
  for (const char* language : kLanguages) {
    for (const char* region : kRegions) {
      for (const char* suffix : kSuffixes) {
        tags.push_back(absl::StrCat(language, region, suffix));
      }
    }
  }
  return tags;
}

TEST(LanguageCodeCacheTest, ThreadsGetTheSingleThreadedResults) {
  const std::vector<std::string> tags = ManyTags();
  ASSERT_GT(tags.size(), 432u);
  // Expected results, computed on one thread.
  std::vector<std::string> expected;
  for (const std::string& tag : tags) {
    expected.push_back(absl::StrCat(
        CachedConverter().FromOther(tag).ToString(), "|",
        CachedConverter().TryFromOther(tag).ToString(), "|",
        CachedConverter().FromOtherGeneral(tag, DISTINGUISH_SYNONYMS).ToString()));
  }
  constexpr int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round) {
        for (size_t n = 0; n < tags.size(); ++n) {
          // Each thread walks the list from its own starting point.
          const size_t i = (n + t * tags.size() / kThreads) % tags.size();
          const std::string got =
              absl::StrCat(CachedConverter().FromOther(tags[i]).ToString(), "|",
                           CachedConverter().TryFromOther(tags[i]).ToString(), "|",
                           CachedConverter()
                               .FromOtherGeneral(tags[i], DISTINGUISH_SYNONYMS)
                               .ToString());
          if (got != expected[i]) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
}  // namespace i18n_identifiers
