// The preference store on disk: one SQLite table in WAL mode, read once at open and
// written only by Save(), which applies the changes made since the last save in one
// transaction. SQLite's journal makes that transaction all-or-nothing, so a crash at
// any moment leaves either the previous save or the new one on disk.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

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

// Only these say that the bytes of the file are not a sound database; every other failure
// (full disk, file-size limit, permissions, locks, memory) says nothing about the file.
bool IsCorruption(const Failure& failure) {
  const int primary = failure.code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// An SQLite URI for the file, every byte outside the plain ones escaped.
std::string UriOf(const std::filesystem::path& file, std::string_view parameters) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : std::filesystem::absolute(file).string()) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  uri += '?';
  uri += parameters;
  return uri;
}

enum class OpenMode {
  ReadWrite,  // the normal connection, creating the file when it is missing
  ReadOnly,   // when writing fails: read what is there, write nothing
  Immutable,  // when even a reader cannot set up its shared memory; only without a WAL file
};

// One open connection: the handle and, when it can write, its prepared statements.
struct Connection {
  Database db;
  Statement upsert;
  Statement remove;
  bool Writable() const { return upsert && remove; }
};

class SqlitePreferenceStore final : public MemoryPreferenceStore {
 public:
  explicit SqlitePreferenceStore(std::filesystem::path file) : _file(std::move(file)) {}

  ~SqlitePreferenceStore() override {
    if (HasUnsavedChanges()) {
      EngineLog::Warning("Preference store " + _file.string() + " closed with " + Pending() +
                         " never saved");
    }
    // Statements go before the connection they belong to.
    _connection = Connection{};
  }

  void Open() {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(_file, ec));
    std::optional<Failure> failure = existed && !FileIsWritable()
                                         ? Failure{SQLITE_READONLY, "the file is read-only"}
                                         : TryOpen(OpenMode::ReadWrite, true);
    if (failure && existed && !IsCorruption(*failure)) {
      // The file may hold everything the player earned: it stays, and the game goes on with
      // what a reader can see in it. Without a write-ahead log the main file is all there
      // is, and an immutable reader leaves no shared-memory file behind (one made now would
      // take the file's read-only mode and block writing after the file is writable again).
      std::optional<Failure> read =
          TryOpen(HasWriteAheadLog() ? OpenMode::ReadOnly : OpenMode::Immutable, true);
      if (read && IsCorruption(*read)) {
        failure = read;
      } else {
        _valuesRead = !read;
      }
    }
    if (failure && existed && IsCorruption(*failure)) {
      MoveAsideAndStartEmpty(*failure);
      return;
    }
    if (failure) {
      CannotSave(failure->message);
    } else if (!_connection.Writable()) {
      CannotSave("the file or its folder is read-only");
    }
  }

  void Save() override {
    if (!HasUnsavedChanges()) return;
    if (!_connection.Writable()) {
      // Values never read must not be written over the ones the file holds.
      if (!_valuesRead || !Reconnect()) return;
    }
    if (std::optional<Failure> failure = WritePending()) {
      if (!sqlite3_get_autocommit(_connection.db.get())) Exec(_connection.db.get(), "ROLLBACK");
      if (!_saveFailing) {
        EngineLog::Error("Preferences not saved to " + _file.string() + ": " + failure->message +
                         "; " + Pending() + " kept for the next save");
      }
      _saveFailing = true;
      return;
    }
    if (_saveFailing || _cannotSaveSaid) {
      EngineLog::Info("Preference store " + _file.string() + " is saved again");
    }
    _saveFailing = false;
    _cannotSaveSaid = false;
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

  // Asked with the effective rights, as the open will be.
  bool FileIsWritable() const {
    return ::faccessat(AT_FDCWD, _file.c_str(), W_OK, AT_EACCESS) == 0;
  }

  bool HasWriteAheadLog() const {
    std::error_code ec;
    const std::filesystem::path wal = WithSuffix(_file, "-wal");
    return std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0;
  }

  // Opens the file and, with `load`, reads every row into memory. The connection replaces
  // the current one only when all of it worked.
  std::optional<Failure> TryOpen(OpenMode mode, bool load) {
    sqlite3* raw = nullptr;
    int rc;
    if (mode == OpenMode::ReadWrite) {
      rc =
          sqlite3_open_v2(_file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    } else {
      rc = sqlite3_open_v2(
          UriOf(_file, mode == OpenMode::ReadOnly ? "mode=ro" : "mode=ro&immutable=1").c_str(),
          &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    Connection connection{Database(raw), {}, {}};
    sqlite3* db = connection.db.get();
    if (rc != SQLITE_OK) return FailureOf(db, rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check;
    if (auto failure = PragmaText(db, "PRAGMA quick_check", check)) return failure;
    if (check != "ok") return Failure{SQLITE_CORRUPT, "integrity check: " + check};
    const bool writable = mode == OpenMode::ReadWrite && sqlite3_db_readonly(db, "main") != 1;
    if (writable) {
      std::string journal;
      if (auto failure = PragmaText(db, "PRAGMA journal_mode=WAL", journal)) return failure;
      if (journal != "wal") {
        EngineLog::Warning("Preference store " + _file.string() + " runs in journal mode " +
                           journal + " instead of WAL");
      }
      // Full sync: a save that returned survives a power cut as well as a crash.
      if (auto failure = Exec(db, "PRAGMA synchronous=FULL")) return failure;
      if (auto failure = Exec(db, kCreateTable)) return failure;
    }
    std::vector<std::pair<std::string, PrefValue>> rows;
    if (load) {
      if (auto failure = LoadRows(db, rows)) return failure;
    }
    if (writable) {
      if (auto failure = Prepare(db, kUpsert, connection.upsert)) return failure;
      if (auto failure = Prepare(db, kDelete, connection.remove)) return failure;
    }
    // Only a store that read to the end shows its values; a half-read one shows none.
    for (auto& [key, value] : rows) Load(std::move(key), std::move(value));
    _connection = std::move(connection);
    return std::nullopt;
  }

  // A later save tries the file again: the disk may have room now, or the folder rights.
  bool Reconnect() {
    std::error_code ec;
    if (std::filesystem::exists(_file, ec) && !FileIsWritable()) return false;
    Connection previous = std::move(_connection);
    if (!TryOpen(OpenMode::ReadWrite, false) && _connection.Writable()) return true;
    _connection = std::move(previous);
    return false;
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
    sqlite3* db = _connection.db.get();
    if (auto failure = Exec(db, "BEGIN IMMEDIATE")) return failure;
    if (_deleteAll) {
      if (auto failure = Exec(db, "DELETE FROM prefs")) return failure;
    }
    for (const auto& [key, value] : _pending) {
      sqlite3_stmt* statement = value ? _connection.upsert.get() : _connection.remove.get();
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

  void MoveAsideAndStartEmpty(const Failure& failure) {
    _connection = Connection{};
    std::optional<std::filesystem::path> aside = MoveAside();
    if (!aside) {
      CannotSave(failure.message + "; " + _moveAsideFailure);
      return;
    }
    EngineLog::Error("Preference store " + _file.string() + " could not be read (" +
                     failure.message + "); moved it to " + aside->string() + " and started empty");
    _valuesRead = true;  // the new file starts empty: nothing in it to lose
    if (std::optional<Failure> again = TryOpen(OpenMode::ReadWrite, true)) {
      CannotSave(again->message);
    }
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
      _moveAsideFailure = "could not move the unreadable file aside: " + ec.message();
      return std::nullopt;
    }
    std::filesystem::path wal = WithSuffix(_file, "-wal");
    if (std::filesystem::exists(wal, ec))
      std::filesystem::rename(wal, WithSuffix(aside, "-wal"), ec);
    std::filesystem::remove(WithSuffix(_file, "-shm"), ec);
    return aside;
  }

  // Said once: the player learns that progress is not kept, and why.
  void CannotSave(const std::string& reason) {
    if (_cannotSaveSaid) return;
    _cannotSaveSaid = true;
    std::string what = _valuesRead ? "; going on with the values read, saving again once "
                                     "writing works"
                                   : "; its values could not be read and it is left as it is";
    if (!_connection.db && _valuesRead) what = "; going on in memory, saving once writing works";
    EngineLog::Error("Preference store " + _file.string() + " cannot be written (" + reason +
                     "): progress is not being saved" + what);
  }

  std::filesystem::path _file;
  Connection _connection;
  // Changes since the last save: a value to write, or nothing for a deleted key.
  std::map<std::string, std::optional<PrefValue>, std::less<>> _pending;
  bool _deleteAll = false;  // DeleteAll() was called since the last save
  // The memory holds what the file holds (or the file had nothing): saving cannot lose any.
  bool _valuesRead = true;
  bool _cannotSaveSaid = false;
  bool _saveFailing = false;
  std::string _moveAsideFailure;
};

}  // namespace

std::unique_ptr<PreferenceStore> OpenSqlitePreferenceStore(const std::filesystem::path& file) {
  auto store = std::make_unique<SqlitePreferenceStore>(file);
  store->Open();
  return store;
}

}  // namespace rampline::engine
