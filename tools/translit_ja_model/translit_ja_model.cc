#include "tools/translit_ja_model/translit_ja_model.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "i18n/cjk/ja/i18n_yomira/base/util.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/token.h"
#include "i18n/cjk/ja/i18n_yomira/writer/connection_writer.h"

namespace tools {
namespace translit_ja_model {
namespace {

using i18n_yomira::writer::ReverseDictionaryEntry;
using i18n_yomira::writer::TokenizerModelContents;
using Range = std::pair<uint16_t, uint16_t>;

constexpr char kCommonNoun[] = "名詞,一般,*,*,*,*,*";
constexpr char kNumberNoun[] = "名詞,数,*,*,*,*,*";
constexpr char kCounterSuffix[] = "名詞,接尾,助数詞";
// The frequent-POS index of a token is one byte.
constexpr size_t kFrequentPosCount = 256;

// Kanji-number tokens: readings by id.
enum KanjiNumberToken : uint16_t {
  kRei,
  kIchi,
  kNi,
  kSan,
  kYon,
  kGo,
  kRoku,
  kNana,
  kHachi,
  kKyuu,
  kJuu,
  kHyaku,
  kSen,
  kMan,
  kOku,
  kChou,
  kKei,
  kByaku,
  kPyaku,
  kRop,
  kHap,
  kZen,
  kIt,
  kKo,
  kHon,
  kHiki,
  kNin,
  kMai,
  kKai,
  kEn,
  kNen,
};
const char* const kKanjiNumberReadings[] = {
    "れい", "いち",   "に",     "さん",   "よん", "ご",   "ろく", "なな",
    "はち", "きゅう", "じゅう", "ひゃく", "せん", "まん", "おく", "ちょう",
    "けい", "びゃく", "ぴゃく", "ろっ",   "はっ", "ぜん", "いっ", "こ",
    "ほん", "ひき",   "にん",   "まい",   "かい", "えん", "ねん",
};

constexpr uint32_t Pair(uint16_t left, uint16_t right) {
  return (uint32_t{left} << 16) | right;
}

absl::Status LineError(absl::string_view what, absl::string_view line) {
  return absl::InvalidArgumentError(absl::StrCat(what, ": ", line));
}

template <typename Entries>
Entries SortedByKey(Entries entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Consecutive ids as inclusive ranges.
std::vector<Range> ToRanges(const std::vector<uint16_t>& ids) {
  std::vector<Range> ranges;
  for (uint16_t id : ids) {
    if (!ranges.empty() && ranges.back().second + 1 == id) {
      ranges.back().second = id;
    } else {
      ranges.emplace_back(id, id);
    }
  }
  return ranges;
}

void AddKanjiNumberTables(i18n_yomira::writer::EmbeddedDataSetContents* t) {
  t->kanji_number_readings.assign(std::begin(kKanjiNumberReadings),
                                  std::end(kKanjiNumberReadings));
  t->kanji_number_digits =
      SortedByKey<std::vector<std::pair<std::string, uint16_t>>>(
          {{"〇", kRei},
           {"一", kIchi},
           {"二", kNi},
           {"三", kSan},
           {"四", kYon},
           {"五", kGo},
           {"六", kRoku},
           {"七", kNana},
           {"八", kHachi},
           {"九", kKyuu}});
  // Units from the largest down.
  t->kanji_number_small_units = {{"千", kSen}, {"百", kHyaku}, {"十", kJuu}};
  t->kanji_number_large_units = {
      {"京", kKei}, {"兆", kChou}, {"億", kOku}, {"万", kMan}};
  t->kanji_number_euphonic_rules =
      SortedByKey<std::vector<std::pair<uint32_t, uint32_t>>>({
          {Pair(kSan, kHyaku), Pair(kSan, kByaku)},    // さんびゃく
          {Pair(kRoku, kHyaku), Pair(kRop, kPyaku)},   // ろっぴゃく
          {Pair(kHachi, kHyaku), Pair(kHap, kPyaku)},  // はっぴゃく
          {Pair(kSan, kSen), Pair(kSan, kZen)},        // さんぜん
          {Pair(kHachi, kSen), Pair(kHap, kSen)},      // はっせん
          {Pair(kIchi, kChou), Pair(kIt, kChou)},      // いっちょう
          {Pair(kHachi, kChou), Pair(kHap, kChou)},    // はっちょう
      });
  t->kanji_number_counter_suffixes =
      SortedByKey<std::vector<std::pair<std::string, uint16_t>>>(
          {{"個", kKo},
           {"本", kHon},
           {"匹", kHiki},
           {"人", kNin},
           {"枚", kMai},
           {"回", kKai},
           {"円", kEn},
           {"年", kNen}});
}

absl::StatusOr<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return absl::NotFoundError(absl::StrCat("cannot read ", path));
  std::string contents(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(contents.data(),
               static_cast<std::streamsize>(contents.size()))) {
    return absl::DataLossError(absl::StrCat("cannot read ", path));
  }
  return contents;
}

}  // namespace

absl::StatusOr<std::string> EucJpToUtf8(absl::string_view text) {
  iconv_t converter = iconv_open("UTF-8", "EUC-JP");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return absl::InternalError("no EUC-JP converter");
  }
  // Two bytes of EUC-JP become at most three of UTF-8; the buffer is left
  // uninitialised.
  const size_t capacity = text.size() * 2 + 16;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out = buffer.get();
  size_t out_left = capacity;
  const size_t result = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1) || in_left != 0) {
    return absl::InvalidArgumentError(absl::StrCat(
        "text is not EUC-JP at byte ", text.size() - in_left));
  }
  return std::string(buffer.get(), capacity - out_left);
}

absl::StatusOr<IpadicSources> ReadIpadicSources(const std::string& directory) {
  IpadicSources sources;
  std::vector<std::string> csv_paths;
  std::error_code error;
  for (const auto& file :
       std::filesystem::directory_iterator(directory, error)) {
    if (file.path().extension() == ".csv") csv_paths.push_back(file.path());
  }
  if (error) {
    return absl::NotFoundError(absl::StrCat("cannot list ", directory));
  }
  std::sort(csv_paths.begin(), csv_paths.end());
  auto read = [](const std::string& path) -> absl::StatusOr<std::string> {
    absl::StatusOr<std::string> raw = ReadFile(path);
    if (!raw.ok()) return raw.status();
    absl::StatusOr<std::string> text = EucJpToUtf8(*raw);
    if (!text.ok()) {
      return absl::InvalidArgumentError(
          absl::StrCat(path, ": ", text.status().message()));
    }
    return text;
  };
  for (const std::string& path : csv_paths) {
    absl::StatusOr<std::string> text = read(path);
    if (!text.ok()) return text.status();
    sources.csv_files.push_back(*std::move(text));
  }
  if (sources.csv_files.empty()) {
    return absl::NotFoundError(absl::StrCat("no *.csv in ", directory));
  }
  absl::StatusOr<std::string> matrix = read(directory + "/matrix.def");
  if (!matrix.ok()) return matrix.status();
  sources.matrix_def = *std::move(matrix);
  absl::StatusOr<std::string> left_ids = read(directory + "/left-id.def");
  if (!left_ids.ok()) return left_ids.status();
  sources.left_id_def = *std::move(left_ids);
  return sources;
}

absl::StatusOr<TokenizerModelContents> BuildModel(
    const IpadicSources& sources) {
  TokenizerModelContents model;
  auto& tables = model.tables;

  // Part-of-speech strings by id.
  for (absl::string_view line :
       absl::StrSplit(sources.left_id_def, '\n', absl::SkipEmpty())) {
    line = absl::StripSuffix(line, "\r");
    const size_t space = line.find(' ');
    int id = 0;
    if (space == absl::string_view::npos ||
        !absl::SimpleAtoi(line.substr(0, space), &id) || id < 0 ||
        id > i18n_yomira::dictionary::kMaxPosId) {
      return LineError("bad left-id.def line", line);
    }
    if (tables.pos_strings.size() <= static_cast<size_t>(id)) {
      tables.pos_strings.resize(id + 1);
    }
    tables.pos_strings[id] = std::string(line.substr(space + 1));
  }
  const size_t pos_count = tables.pos_strings.size();
  auto find_pos = [&](absl::string_view pos) -> int {
    for (size_t id = 0; id < pos_count; ++id) {
      if (tables.pos_strings[id] == pos) return static_cast<int>(id);
    }
    return -1;
  };
  const int common_noun = find_pos(kCommonNoun);
  const int number = find_pos(kNumberNoun);
  const int counter_suffix = find_pos(absl::StrCat(kCounterSuffix, ",*,*,*,*"));
  if (common_noun < 0 || number < 0 || counter_suffix < 0) {
    return absl::InvalidArgumentError(
        "left-id.def lacks the common-noun, number or counter-suffix POS");
  }

  // Dictionary words.
  const char* const kUnits[] = {"万", "京", "億", "兆", "千", "百"};
  absl::flat_hash_map<std::string, int> unit_ids;
  int min_cost = std::numeric_limits<int>::max();
  int max_cost = std::numeric_limits<int>::min();
  size_t line_count = 0;
  for (const std::string& csv : sources.csv_files) {
    line_count += std::count(csv.begin(), csv.end(), '\n') + 1;
  }
  model.entries.reserve(line_count);
  for (const std::string& csv : sources.csv_files) {
    for (absl::string_view line :
         absl::StrSplit(csv, '\n', absl::SkipEmpty())) {
      line = absl::StripSuffix(line, "\r");
      std::vector<absl::string_view> fields = absl::StrSplit(line, ',');
      int lid = 0, rid = 0, cost = 0;
      if (fields.size() < 12 || !absl::SimpleAtoi(fields[1], &lid) ||
          !absl::SimpleAtoi(fields[2], &rid) ||
          !absl::SimpleAtoi(fields[3], &cost) || lid < 0 || rid < 0 ||
          static_cast<size_t>(lid) >= pos_count ||
          static_cast<size_t>(rid) >= pos_count || fields[0].empty()) {
        return LineError("bad dictionary line", line);
      }
      ReverseDictionaryEntry entry;
      entry.key = std::string(fields[0]);
      const absl::string_view reading = fields[11];
      if (reading.empty() || reading == "*") {
        entry.value = entry.key;  // no reading: the surface stands for it
      } else {
        i18n_yomira::Util::KatakanaToHiragana(reading, &entry.value);
      }
      entry.lid = static_cast<uint16_t>(lid);
      entry.rid = static_cast<uint16_t>(rid);
      entry.cost = cost;
      min_cost = std::min(min_cost, cost);
      max_cost = std::max(max_cost, cost);
      if (lid == number && std::find(std::begin(kUnits), std::end(kUnits),
                                     entry.key) != std::end(kUnits)) {
        unit_ids.emplace(entry.key, lid);
      }
      model.entries.push_back(std::move(entry));
    }
  }
  if (model.entries.empty()) {
    return absl::InvalidArgumentError("no dictionary entries");
  }
  if (max_cost - min_cost > i18n_yomira::dictionary::kCostMax) {
    return absl::OutOfRangeError(absl::StrCat(
        "word costs span ", min_cost, " ... ", max_cost,
        ": shifted, they exceed ", i18n_yomira::dictionary::kCostMax));
  }
  std::map<uint32_t, int> pos_pair_counts;
  for (ReverseDictionaryEntry& entry : model.entries) {
    entry.cost -= min_cost;
    ++pos_pair_counts[Pair(entry.lid, entry.rid)];
  }
  std::vector<std::pair<int, uint32_t>> by_frequency;
  for (const auto& [pair, count] : pos_pair_counts) {
    by_frequency.emplace_back(-count, pair);
  }
  std::sort(by_frequency.begin(), by_frequency.end());
  for (size_t i = 0; i < by_frequency.size() && i < kFrequentPosCount; ++i) {
    model.frequent_pos.push_back(by_frequency[i].second);
  }

  // Connection costs: "rid lid cost" lines after "rsize lsize".
  std::vector<absl::string_view> lines =
      absl::StrSplit(sources.matrix_def, '\n', absl::SkipEmpty());
  size_t size = 0, lsize = 0;
  {
    std::vector<absl::string_view> header =
        absl::StrSplit(absl::StripSuffix(lines.empty() ? "" : lines[0], "\r"),
                       ' ', absl::SkipEmpty());
    if (header.size() != 2 || !absl::SimpleAtoi(header[0], &size) ||
        !absl::SimpleAtoi(header[1], &lsize) || size != lsize || size == 0 ||
        size > i18n_yomira::dictionary::kMaxPosId + 1) {
      return absl::InvalidArgumentError("matrix.def needs a square size");
    }
  }
  constexpr int kUnset = std::numeric_limits<int>::min();
  std::vector<std::vector<int>> costs(size, std::vector<int>(size, kUnset));
  int min_connection = std::numeric_limits<int>::max();
  int max_connection = std::numeric_limits<int>::min();
  for (size_t i = 1; i < lines.size(); ++i) {
    const absl::string_view line = absl::StripSuffix(lines[i], "\r");
    std::vector<absl::string_view> fields =
        absl::StrSplit(line, ' ', absl::SkipEmpty());
    size_t rid = 0, lid = 0;
    int cost = 0;
    if (fields.size() != 3 || !absl::SimpleAtoi(fields[0], &rid) ||
        !absl::SimpleAtoi(fields[1], &lid) ||
        !absl::SimpleAtoi(fields[2], &cost) || rid >= size || lid >= size) {
      return LineError("bad matrix.def line", line);
    }
    costs[rid][lid] = cost;
    min_connection = std::min(min_connection, cost);
    max_connection = std::max(max_connection, cost);
  }
  if (max_connection - min_connection > 0xFFFF) {
    return absl::OutOfRangeError(
        absl::StrCat("connection costs span ", min_connection, " ... ",
                     max_connection, ": shifted, they exceed two bytes"));
  }
  model.resolution = 1;
  model.default_costs.resize(size);
  for (size_t rid = 0; rid < size; ++rid) {
    std::vector<int>& row = costs[rid];
    absl::flat_hash_map<int, int> counts;
    for (int& cost : row) {
      if (cost == kUnset) {
        return absl::InvalidArgumentError(
            absl::StrCat("matrix.def lacks pairs of right id ", rid));
      }
      cost -= min_connection;
      ++counts[cost];
    }
    // The most frequent value (the smallest among equals) is the default.
    int default_cost = 0, best_count = 0;
    for (const auto& [cost, count] : counts) {
      if (count > best_count || (count == best_count && cost < default_cost)) {
        default_cost = cost;
        best_count = count;
      }
    }
    model.default_costs[rid] = static_cast<uint16_t>(default_cost);
    for (int& cost : row) {
      if (cost == default_cost) cost = i18n_yomira::writer::kNoConnectionValue;
    }
  }
  model.connection = std::move(costs);

  // Part-of-speech rules and ranges.
  tables.rule_ids.assign(28, 0);
  tables.rule_ids[1] = common_noun;
  tables.rule_ids[4] = number;
  for (size_t i = 0; i < std::size(kUnits); ++i) {
    auto it = unit_ids.find(kUnits[i]);
    tables.rule_ids[5 + i] = it == unit_ids.end() ? number : it->second;
  }
  tables.rule_ids[11] = number;
  tables.rule_ids[27] = counter_suffix;
  std::vector<uint16_t> after_start_ids, counter_suffix_ids;
  for (size_t id = 0; id < pos_count; ++id) {
    const absl::string_view pos = tables.pos_strings[id];
    std::vector<absl::string_view> parts = absl::StrSplit(pos, ',');
    // Particles, auxiliary verbs and suffixes.
    if (parts[0] == "助詞" || parts[0] == "助動詞" ||
        (parts.size() > 1 && parts[1] == "接尾")) {
      after_start_ids.push_back(static_cast<uint16_t>(id));
    }
    if (absl::StartsWith(pos, kCounterSuffix)) {
      counter_suffix_ids.push_back(static_cast<uint16_t>(id));
    }
  }
  tables.pos_ranges.assign(28, {});
  tables.pos_ranges[0] = ToRanges(after_start_ids);
  tables.pos_ranges[27] = ToRanges(counter_suffix_ids);
  AddKanjiNumberTables(&tables);
  return model;
}

}  // namespace translit_ja_model
}  // namespace tools
