// An unreadable store file is moved aside and the game goes on with an empty store; a save
// that cannot be written keeps its changes for the next save.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// Binary mode keeps the bytes exact for whole-file comparisons. A file that cannot be opened gives
// an empty string.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the caller goes on to read or open it.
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

// Each case spoils the file in its own way, then expects the same result: the old bytes kept under
// a new name, one error line naming both paths, and an empty store that can save again.
TEST(PrefsRecovery, UnreadableFileMovedAsideAndStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const std::filesystem::path& file) {
         // The fixed seed gives the same garbage on every run, so a failure can be repeated.
         std::mt19937 random(7);
         std::string bytes(9000, '\0');
         for (char& b : bytes) b = static_cast<char>(random());
         WriteAll(file, bytes);
       }},
      {"damaged first page",
       [](const std::filesystem::path& file) {
         {
           // The inner scope closes the store before the file's bytes are read and overwritten.
           auto store = OpenSqlitePreferenceStore(file);
           for (int i = 0; i < 200; ++i) store->SetInt("key" + std::to_string(i), i);
           store->Save();
         }
         std::string bytes = ReadAll(file);
         // The 200 keys must push the file past 4096 bytes, or the loop below would write outside
         // the string.
         ASSERT_GT(bytes.size(), 4096u);
         // The first 100 bytes are SQLite's database header and stay intact, so the file still
         // looks like a database; the damage starts in the page content after it.
         for (size_t i = 100; i < 4096; ++i) bytes[i] = '\xff';
         WriteAll(file, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::filesystem::path file = dir / "prefs.sqlite";
    c.spoil(file);
    // Taken before the open, which moves the file away from this path.
    const std::string spoiled = ReadAll(file);

    ErrorLines errors;
    auto store = OpenSqlitePreferenceStore(file);
    std::vector<std::filesystem::path> aside =
        FilesStartingWith(dir.path(), "prefs.sqlite.corrupt-");
    // An assertion that ends the test, because aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), spoiled);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find(file.string()), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find(aside[0].string()), std::string::npos) << errors.lines[0];
    EXPECT_TRUE(store->Entries().empty());

    store->SetInt("Cash", 40);
    store->Save();
    EXPECT_FALSE(store->HasUnsavedChanges());
    // Destroying the old store first matters: a plain assignment would open the new one while the
    // old one still had the file open.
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
    // Only the soft limit is changed. The hard limit keeps its saved value, so the process may
    // raise the soft one again without privileges.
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
  // BEGIN IMMEDIATE takes the write lock at once, without any write. SQLite locks out other
  // connections even within one process, so a second connection can stand for another program.
  void Impose() { sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
  // With no transaction open, ROLLBACK only returns an error, which is ignored here, so the test
  // can call this for either blocker.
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

    // This is 1048576 bytes, well over the 262144 allowed by the limit below, so the save cannot
    // fit whatever the two small changes need.
    const std::string big(1 << 20, 'x');
    store->SetInt("Cash", 250);
    store->DeleteKey("Level");
    store->SetString("Story", big);  // written last, after the two small changes

    FileSizeLimit limit;
    ForeignWriter writer(file);
    ErrorLines errors;
    // Converting to std::string compares the text; two char pointers would be compared by address.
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
      // The first store is still open with its pending 250, while this separate one reads the last
      // good save: Cash 100 and Level 3.
      EXPECT_EQ(onDisk->GetInt("Cash"), 100);
      EXPECT_EQ(onDisk->GetInt("Level"), 3);
      EXPECT_FALSE(onDisk->HasKey("Story"));
    }

    // Nothing is set again before this save, so the new Cash, the deleted Level and the big string
    // must all come from the changes kept pending.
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

// A store whose file cannot be created still works in memory and says once why it cannot save.
TEST(PrefsRecovery, NoDatabaseRunsInMemory) {
  ScratchDir dir;
  // A regular file stands where the path needs a directory, so the database cannot be created
  // there whatever rights the process has.
  WriteAll(dir / "not-a-dir", "x");
  ErrorLines errors;
  auto store = OpenSqlitePreferenceStore(dir / "not-a-dir" / "prefs.sqlite");
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find("progress is not being saved"), std::string::npos)
      << errors.lines[0];
  store->SetInt("Cash", 5);
  EXPECT_EQ(store->GetInt("Cash"), 5);
  store->Save();
  store->Save();
  EXPECT_EQ(errors.lines.size(), 1u);
  EXPECT_TRUE(store->HasUnsavedChanges());
}

// Root passes every permission check; these tests need the checks a player's process meets.
// Capabilities belong to the thread, and SQLite works on the calling one, so dropping them
// from the effective set here (and raising them again after) affects nothing else.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    // If the capabilities cannot be read, _changed stays false and the destructor restores
    // nothing.
    if (capget(&_header, _saved) != 0) return;
    __user_cap_data_struct reduced[2] = {_saved[0], _saved[1]};
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      // Version 3 of the interface splits the capabilities over two 32-bit words. CAP_FOWNER is 3,
      // so it falls in word 0 under the mask 1 << 3, which is 8. The permitted set is left alone,
      // which is what allows the destructor to raise them again.
      reduced[capability / 32].effective &= ~(1u << (capability % 32));
    }
    _changed = capset(&_header, reduced) == 0;
  }
  ~WithoutPermissionOverride() {
    if (_changed) capset(&_header, _saved);
  }
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

 private:
  static int capget(__user_cap_header_struct* header, __user_cap_data_struct* data) {
    return static_cast<int>(syscall(SYS_capget, header, data));
  }
  static int capset(__user_cap_header_struct* header, const __user_cap_data_struct* data) {
    return static_cast<int>(syscall(SYS_capset, header, data));
  }
  // A pid of 0 means the calling thread.
  __user_cap_header_struct _header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct _saved[2]{};
  bool _changed = false;
};

// A healthy store that cannot be written is never moved aside or emptied: the game goes on
// with its values, says once that progress is not saved, and saves as soon as it can.
TEST(PrefsRecovery, StoreThatCannotBeWrittenKeepsItsValuesAndSavesLater) {
  struct Seam {
    const char* name;
    std::function<void(const std::filesystem::path& dir, const std::filesystem::path& file)> impose;
    std::function<void(const std::filesystem::path& dir, const std::filesystem::path& file)> lift;
  };
  using std::filesystem::perms;
  auto setPermissions = [](const std::filesystem::path& path, perms p) {
    std::filesystem::permissions(path, p, std::filesystem::perm_options::replace);
  };
  // Declared before the seams because their lambdas hold it by reference.
  FileSizeLimit limit;
  // Each seam blocks writing but leaves the file readable. The directory keeps its execute bit,
  // without which the file inside could not be reached, and SQLite cannot create its journal there
  // while it is read-only.
  const Seam seams[] = {
      {"file-size limit", [&](auto&, auto&) { limit.Impose(0); },
       [&](auto&, auto&) { limit.Lift(); }},
      {"read-only directory",
       [&](auto& dir, auto&) { setPermissions(dir, perms::owner_read | perms::owner_exec); },
       [&](auto& dir, auto&) { setPermissions(dir, perms::owner_all); }},
      {"read-only file", [&](auto&, auto& file) { setPermissions(file, perms::owner_read); },
       [&](auto&, auto& file) { setPermissions(file, perms::owner_read | perms::owner_write); }},
  };
  WithoutPermissionOverride asAPlayer;
  for (const Seam& seam : seams) {
    SCOPED_TRACE(seam.name);
    ScratchDir dir;
    const std::filesystem::path file = dir / "prefs.sqlite";
    {
      auto store = OpenSqlitePreferenceStore(file);
      store->SetInt("Cash", 2500);
      store->SetInt("StageId", 7);
      store->SetString("Language", "Polish");
      store->Save();
      ASSERT_FALSE(store->HasUnsavedChanges());
    }
    const std::string before = ReadAll(file);

    ErrorLines errors;
    seam.impose(dir.path(), file);
    // Opened with the block already in place, so the error line must come from the open itself,
    // before any save is tried.
    auto store = OpenSqlitePreferenceStore(file);
    EXPECT_EQ(store->GetInt("Cash"), 2500);
    EXPECT_EQ(store->GetInt("StageId"), 7);
    EXPECT_EQ(store->GetString("Language"), "Polish");
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find(file.string()), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("progress is not being saved"), std::string::npos)
        << errors.lines[0];
    store->SetInt("Cash", 2600);
    store->Save();
    store->Save();
    EXPECT_TRUE(store->HasUnsavedChanges());
    EXPECT_EQ(errors.lines.size(), 1u);  // said once, not at every save
    seam.lift(dir.path(), file);

    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite.corrupt-").empty());
    // Byte equality shows that neither the blocked open nor the two failed saves touched the file.
    EXPECT_EQ(ReadAll(file), before);
    // The same store object recovers here without being reopened, writing the 2600 it kept in
    // memory.
    store->Save();
    EXPECT_FALSE(store->HasUnsavedChanges());
    store.reset();
    store = OpenSqlitePreferenceStore(file);
    EXPECT_EQ(store->GetInt("Cash"), 2600);
    EXPECT_EQ(store->GetInt("StageId"), 7);
    EXPECT_EQ(store->GetString("Language"), "Polish");
    EXPECT_EQ(errors.lines.size(), 1u);
  }
}

}  // namespace
}  // namespace rampline::engine
