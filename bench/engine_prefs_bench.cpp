// The preference store: a read from memory and a save of 100 changed keys, each beside a
// plain peer (a hash map read; 100 upserts in a rollback-journal SQLite file, full sync).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/PreferenceStore.h"
#include "support/Ratios.h"

namespace {

// Measures the preference store's two main costs, reading a value and saving a batch of changes,
// against the simplest code that does the same job. Each store or database lives in a temporary
// folder of its own and is filled with the same 500 keys before timing starts. The read pair walks
// the keys in the same loop, and the save pair rewrites the first 100 with a new round number each
// time.
constexpr int kStoreKeys = 500;
constexpr int kChangedKeys = 100;

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rampline-prefs-bench-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs a writable string and gives each
    // instance its own folder.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

std::vector<std::string> Keys(int count) {
  std::vector<std::string> keys;
  keys.reserve(count);
  for (int i = 0; i < count; ++i) keys.push_back("Key" + std::to_string(i));
  return keys;
}

void PrefsGetInt(benchmark::State& state) {
  // Declared before the store, so the store is destroyed first and the folder removed after it.
  TempDir dir;
  auto store = rampline::engine::OpenSqlitePreferenceStore(dir.path / "prefs.sqlite");
  const auto keys = Keys(kStoreKeys);
  for (int i = 0; i < kStoreKeys; ++i) store->SetInt(keys[i], i);
  store->Save();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->GetInt(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(PrefsGetInt);

void PeerUnorderedMapRead(benchmark::State& state) {
  const auto keys = Keys(kStoreKeys);
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < kStoreKeys; ++i) map[keys[i]] = i;
  size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(keys[i]);
    benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(PeerUnorderedMapRead);

void PrefsSave100Changed(benchmark::State& state) {
  TempDir dir;
  auto store = rampline::engine::OpenSqlitePreferenceStore(dir.path / "prefs.sqlite");
  const auto keys = Keys(kStoreKeys);
  for (int i = 0; i < kStoreKeys; ++i) store->SetInt(keys[i], i);
  store->Save();
  int round = 0;
  for (auto _ : state) {
    // A new number each round gives the save real changes. Only in round 1 does one key, Key1,
    // already hold the value being set.
    ++round;
    for (int i = 0; i < kChangedKeys; ++i) store->SetInt(keys[i], round);
    store->Save();
  }
  if (store->HasUnsavedChanges()) state.SkipWithError("save failed");
}
BENCHMARK(PrefsSave100Changed)->Unit(benchmark::kMicrosecond);

void PeerSqliteUpsert100FullSyncRollbackJournal(benchmark::State& state) {
  TempDir dir;
  sqlite3* db = nullptr;
  sqlite3_open((dir.path / "peer.sqlite").c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
               "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER)",
               nullptr, nullptr, nullptr);
  const auto keys = Keys(kStoreKeys);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)", -1, &upsert,
                     nullptr);
  auto write = [&](int count, int value) {
    // One transaction around the batch means one synced commit for 100 rows instead of 100.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
      // SQLITE_STATIC makes SQLite use the text without copying it, which holds because keys
      // outlives the statement.
      sqlite3_bind_text(upsert, 1, keys[i].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(upsert, 2, value);
      sqlite3_step(upsert);
      sqlite3_reset(upsert);
    }
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  };
  // Fills all rows first, so the timed writes replace existing rows rather than add new ones.
  write(kStoreKeys, 0);
  int round = 0;
  for (auto _ : state) {
    if (write(kChangedKeys, ++round) != SQLITE_OK) state.SkipWithError("commit failed");
  }
  // The statement has to go first, since sqlite3_close refuses while one is open.
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(PeerSqliteUpsert100FullSyncRollbackJournal)->Unit(benchmark::kMicrosecond);

RAMPLINE_BENCH_RATIO("preference read", "PrefsGetInt", "PeerUnorderedMapRead");
RAMPLINE_BENCH_RATIO("preference save of 100 changes", "PrefsSave100Changed",
                     "PeerSqliteUpsert100FullSyncRollbackJournal");

}  // namespace
