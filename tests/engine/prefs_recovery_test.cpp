// An unreadable store file is moved aside and the game goes on with an empty store; a save
// that cannot be written keeps its changes for the next save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "engine/PreferenceStore.h"
#include "prefs_test_support.h"

namespace rampline::engine {
namespace {

using testing::ErrorLines;
using testing::ScratchDir;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir,
                                                     const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

TEST(PrefsRecovery, UnreadableFileMovedAsideAndStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const std::filesystem::path& file) {
         std::mt19937 random(7);
         std::string bytes(9000, '\0');
         for (char& b : bytes) b = static_cast<char>(random());
         WriteAll(file, bytes);
       }},
      {"damaged first page",
       [](const std::filesystem::path& file) {
         {
           auto store = OpenSqlitePreferenceStore(file);
           for (int i = 0; i < 200; ++i) store->SetInt("key" + std::to_string(i), i);
           store->Save();
         }
         std::string bytes = ReadAll(file);
         ASSERT_GT(bytes.size(), 4096u);
         for (size_t i = 100; i < 4096; ++i) bytes[i] = '\xff';
         WriteAll(file, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::filesystem::path file = dir / "prefs.sqlite";
    c.spoil(file);
    const std::string spoiled = ReadAll(file);

    ErrorLines errors;
    auto store = OpenSqlitePreferenceStore(file);
    std::vector<std::filesystem::path> aside =
        FilesStartingWith(dir.path(), "prefs.sqlite.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), spoiled);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find(file.string()), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find(aside[0].string()), std::string::npos) << errors.lines[0];
    EXPECT_TRUE(store->Entries().empty());

    store->SetInt("Cash", 40);
    store->Save();
    EXPECT_FALSE(store->HasUnsavedChanges());
    store.reset();
    store = OpenSqlitePreferenceStore(file);
    EXPECT_EQ(store->GetInt("Cash"), 40);
    EXPECT_EQ(errors.lines.size(), 1u);
  }
}

// Lifts a file-size limit (our stand-in for a full disk) when the test ends.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &_saved);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
  }
  ~FileSizeLimit() { Lift(); }
  void Impose(rlim_t bytes) {
    rlimit limit = _saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &_saved); }

 private:
  rlimit _saved{};
};

// Another process's write transaction holds the database.
class ForeignWriter {
 public:
  explicit ForeignWriter(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &_db); }
  ~ForeignWriter() { sqlite3_close(_db); }
  void Impose() { sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
  void Lift() { sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  sqlite3* _db = nullptr;
};

TEST(PrefsRecovery, FailedSaveKeepsChangesPendingAndDiskUnchanged) {
  for (const char* blocker : {"disk full", "database locked"}) {
    SCOPED_TRACE(blocker);
    ScratchDir dir;
    const std::filesystem::path file = dir / "prefs.sqlite";
    auto store = OpenSqlitePreferenceStore(file);
    store->SetInt("Cash", 100);
    store->SetInt("Level", 3);
    store->Save();

    const std::string big(1 << 20, 'x');
    store->SetInt("Cash", 250);
    store->DeleteKey("Level");
    store->SetString("Story", big);  // written last, after the two small changes

    FileSizeLimit limit;
    ForeignWriter writer(file);
    ErrorLines errors;
    if (std::string(blocker) == "disk full") {
      limit.Impose(rlim_t{256} * 1024);
    } else {
      writer.Impose();
    }
    store->Save();
    limit.Lift();
    writer.Lift();

    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find(file.string()), std::string::npos) << errors.lines[0];
    EXPECT_TRUE(store->HasUnsavedChanges());
    EXPECT_EQ(store->GetInt("Cash"), 250);
    {
      // Nothing of the failed save reached the disk.
      auto onDisk = OpenSqlitePreferenceStore(file);
      EXPECT_EQ(onDisk->GetInt("Cash"), 100);
      EXPECT_EQ(onDisk->GetInt("Level"), 3);
      EXPECT_FALSE(onDisk->HasKey("Story"));
    }

    store->Save();
    EXPECT_EQ(errors.lines.size(), 1u);
    EXPECT_FALSE(store->HasUnsavedChanges());
    store.reset();
    store = OpenSqlitePreferenceStore(file);
    EXPECT_EQ(store->GetInt("Cash"), 250);
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_EQ(store->GetString("Story"), big);
  }
}

// A store whose file cannot be created still works in memory and says why saves fail.
TEST(PrefsRecovery, NoDatabaseRunsInMemory) {
  ScratchDir dir;
  WriteAll(dir / "not-a-dir", "x");
  ErrorLines errors;
  auto store = OpenSqlitePreferenceStore(dir / "not-a-dir" / "prefs.sqlite");
  EXPECT_EQ(errors.lines.size(), 1u);
  store->SetInt("Cash", 5);
  EXPECT_EQ(store->GetInt("Cash"), 5);
  store->Save();
  EXPECT_EQ(errors.lines.size(), 2u);
  EXPECT_TRUE(store->HasUnsavedChanges());
}

}  // namespace
}  // namespace rampline::engine
