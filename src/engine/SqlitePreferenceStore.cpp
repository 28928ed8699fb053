// The preference store on disk: one SQLite table in WAL mode, read once at open and
// written only by Save(), which applies the changes made since the last save in one
// transaction. SQLite's journal makes that transaction all-or-nothing, so a crash at
// any moment leaves either the previous save or the new one on disk.
#include <sqlite3.h>

#include <bit>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <system_error>

#include "engine/EngineLog.h"
#include "engine/MemoryPreferenceStore.h"

namespace rampline::engine {
namespace {

// How long a statement waits for another connection's lock before it fails.
constexpr int kBusyTimeoutMs = 1000;

// Rows keep the type as the PrefType number. Floats are kept as their 32-bit pattern in an
// INTEGER so that every float, NaN and negative zero included, reads back bit for bit.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A failed SQLite call: its result code and message.
struct Failure {
  int code;
  std::string message;
};

Failure FailureOf(sqlite3* db, int code) {
  return Failure{code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

std::optional<Failure> Exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FailureOf(db, rc);
  return std::nullopt;
}

// Runs a one-row pragma and returns its first column as text.
std::optional<Failure> PragmaText(sqlite3* db, const char* sql, std::string& result) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK) return FailureOf(db, rc);
  rc = sqlite3_step(statement.get());
  if (rc != SQLITE_ROW) return FailureOf(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc);
  const unsigned char* text = sqlite3_column_text(statement.get(), 0);
  result = text ? reinterpret_cast<const char*>(text) : "";
  return std::nullopt;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  int size = sqlite3_column_bytes(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
              : std::string();
}

// The value of one row, or nothing when the row does not hold a value of its type.
std::optional<PrefValue> ReadValue(sqlite3_stmt* statement) {
  if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER) return std::nullopt;
  sqlite3_int64 type = sqlite3_column_int64(statement, 1);
  int storage = sqlite3_column_type(statement, 2);
  if (type == static_cast<int>(PrefType::String) && storage == SQLITE_TEXT) {
    return PrefValue(ColumnText(statement, 2));
  }
  if (storage != SQLITE_INTEGER) return std::nullopt;
  sqlite3_int64 number = sqlite3_column_int64(statement, 2);
  if (type == static_cast<int>(PrefType::Int) && number >= INT_MIN && number <= INT_MAX) {
    return PrefValue(static_cast<int>(number));
  }
  if (type == static_cast<int>(PrefType::Float) && number >= 0 && number <= UINT32_MAX) {
    return PrefValue(std::bit_cast<float>(static_cast<uint32_t>(number)));
  }
  return std::nullopt;
}

int BindValue(sqlite3_stmt* statement, const PrefValue& value) {
  int rc = sqlite3_bind_int(statement, 2, static_cast<int>(TypeOf(value)));
  if (rc != SQLITE_OK) return rc;
  if (const int* i = std::get_if<int>(&value)) return sqlite3_bind_int(statement, 3, *i);
  if (const float* f = std::get_if<float>(&value)) {
    return sqlite3_bind_int64(statement, 3, std::bit_cast<uint32_t>(*f));
  }
  const std::string& s = std::get<std::string>(value);
  return sqlite3_bind_text64(statement, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string UtcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

class SqlitePreferenceStore final : public MemoryPreferenceStore {
 public:
  explicit SqlitePreferenceStore(std::filesystem::path file) : _file(std::move(file)) {}

  ~SqlitePreferenceStore() override {
    if (HasUnsavedChanges()) {
      EngineLog::Warning("Preference store " + _file.string() + " closed with " + Pending() +
                         " never saved");
    }
    // Statements go before the connection they belong to.
    _upsert.reset();
    _delete.reset();
    _db.reset();
  }

  void Open() {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    std::optional<Failure> failure = TryOpen();
    if (!failure) return;
    int primary = failure->code & 0xff;
    bool exists = std::filesystem::exists(std::filesystem::symlink_status(_file, ec));
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM || !exists) {
      // Another process holds the file, memory ran out, or there is no file to blame: the
      // file may be sound, so nothing is moved.
      NoDatabase(*failure);
      return;
    }
    std::optional<std::filesystem::path> aside = MoveAside();
    if (!aside) {
      NoDatabase(*failure);
      return;
    }
    EngineLog::Error("Preference store " + _file.string() + " could not be read (" +
                     failure->message + "); moved it to " + aside->string() + " and started empty");
    if (std::optional<Failure> again = TryOpen()) NoDatabase(*again);
  }

  void Save() override {
    if (!HasUnsavedChanges()) return;
    if (!_db) {
      EngineLog::Error("Preferences not saved: no database at " + _file.string() + " (" +
                       _noDatabaseReason + "); " + Pending() + " kept for the next save");
      return;
    }
    if (std::optional<Failure> failure = WritePending()) {
      if (!sqlite3_get_autocommit(_db.get())) Exec(_db.get(), "ROLLBACK");
      EngineLog::Error("Preferences not saved to " + _file.string() + ": " + failure->message +
                       "; " + Pending() + " kept for the next save");
      return;
    }
    _pending.clear();
    _deleteAll = false;
    MarkSaved();
  }

 protected:
  void OnChanged(const std::string& key, const PrefValue* value) override {
    auto& slot = _pending[key];
    if (value) {
      slot = *value;
    } else {
      slot.reset();
    }
  }

  void OnDeletedAll() override {
    _pending.clear();
    _deleteAll = true;
  }

 private:
  std::string Pending() const {
    size_t count = _pending.size() + (_deleteAll ? 1 : 0);
    return std::to_string(count) + (count == 1 ? " change" : " changes");
  }

  // Opens the file, switches it to WAL, checks it and loads every row into memory.
  std::optional<Failure> TryOpen() {
    _upsert.reset();
    _delete.reset();
    _db.reset();
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(_file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) return FailureOf(db.get(), rc);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    std::string check;
    if (auto failure = PragmaText(db.get(), "PRAGMA quick_check", check)) return failure;
    if (check != "ok") return Failure{SQLITE_CORRUPT, "integrity check: " + check};
    bool readOnly = sqlite3_db_readonly(db.get(), "main") == 1;
    if (!readOnly) {
      std::string mode;
      if (auto failure = PragmaText(db.get(), "PRAGMA journal_mode=WAL", mode)) return failure;
      if (mode != "wal") {
        EngineLog::Warning("Preference store " + _file.string() + " runs in journal mode " + mode +
                           " instead of WAL");
      }
      // Full sync: a save that returned survives a power cut as well as a crash.
      if (auto failure = Exec(db.get(), "PRAGMA synchronous=FULL")) return failure;
      if (auto failure = Exec(db.get(), kCreateTable)) return failure;
    } else {
      EngineLog::Warning("Preference store " + _file.string() +
                         " is read-only; changes will not be saved");
    }
    std::vector<std::pair<std::string, PrefValue>> rows;
    if (auto failure = LoadRows(db.get(), rows)) return failure;
    if (!readOnly) {
      if (auto failure = Prepare(db.get(), kUpsert, _upsert)) return failure;
      if (auto failure = Prepare(db.get(), kDelete, _delete)) return failure;
    }
    // Only a store that read to the end shows its values; a half-read one starts empty.
    for (auto& [key, value] : rows) Load(std::move(key), std::move(value));
    _db = std::move(db);
    return std::nullopt;
  }

  std::optional<Failure> LoadRows(sqlite3* db,
                                  std::vector<std::pair<std::string, PrefValue>>& rows) {
    Statement select;
    if (auto failure = Prepare(db, kSelectAll, select)) return failure;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      std::string key = ColumnText(select.get(), 0);
      if (std::optional<PrefValue> value = ReadValue(select.get())) {
        rows.emplace_back(std::move(key), std::move(*value));
      } else {
        EngineLog::Warning("Preference \"" + key + "\" in " + _file.string() +
                           " holds no value of its type; ignored");
      }
    }
    if (rc != SQLITE_DONE) return FailureOf(db, rc);
    return std::nullopt;
  }

  static std::optional<Failure> Prepare(sqlite3* db, const char* sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK) return FailureOf(db, rc);
    return std::nullopt;
  }

  std::optional<Failure> WritePending() {
    sqlite3* db = _db.get();
    if (!_upsert || !_delete) return Failure{SQLITE_READONLY, "the store is read-only"};
    if (auto failure = Exec(db, "BEGIN IMMEDIATE")) return failure;
    if (_deleteAll) {
      if (auto failure = Exec(db, "DELETE FROM prefs")) return failure;
    }
    for (const auto& [key, value] : _pending) {
      sqlite3_stmt* statement = value ? _upsert.get() : _delete.get();
      sqlite3_reset(statement);
      int rc =
          sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
      if (rc == SQLITE_OK && value) rc = BindValue(statement, *value);
      if (rc == SQLITE_OK) rc = sqlite3_step(statement);
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
      if (rc != SQLITE_DONE && rc != SQLITE_OK) return FailureOf(db, rc);
    }
    if (auto failure = Exec(db, "COMMIT")) return failure;
    return std::nullopt;
  }

  // Renames the unreadable file (and its write-ahead log) out of the way.
  std::optional<std::filesystem::path> MoveAside() {
    std::filesystem::path aside = WithSuffix(_file, ".corrupt-" + UtcStamp());
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
      aside = WithSuffix(_file, ".corrupt-" + UtcStamp() + "-" + std::to_string(n));
    }
    std::filesystem::rename(_file, aside, ec);
    if (ec) {
      _noDatabaseReason = "could not move the unreadable file aside: " + ec.message();
      return std::nullopt;
    }
    std::filesystem::path wal = WithSuffix(_file, "-wal");
    if (std::filesystem::exists(wal, ec))
      std::filesystem::rename(wal, WithSuffix(aside, "-wal"), ec);
    std::filesystem::remove(WithSuffix(_file, "-shm"), ec);
    return aside;
  }

  void NoDatabase(const Failure& failure) {
    if (_noDatabaseReason.empty()) _noDatabaseReason = failure.message;
    EngineLog::Error("Preference store " + _file.string() + " could not be opened (" +
                     _noDatabaseReason + "); running without saving");
  }

  std::filesystem::path _file;
  Database _db;
  Statement _upsert;
  Statement _delete;
  // Changes since the last save: a value to write, or nothing for a deleted key.
  std::map<std::string, std::optional<PrefValue>, std::less<>> _pending;
  bool _deleteAll = false;  // DeleteAll() was called since the last save
  std::string _noDatabaseReason;
};

}  // namespace

std::unique_ptr<PreferenceStore> OpenSqlitePreferenceStore(const std::filesystem::path& file) {
  auto store = std::make_unique<SqlitePreferenceStore>(file);
  store->Open();
  return store;
}

}  // namespace rampline::engine
