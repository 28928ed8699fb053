// Typed values, defaults, deletion and what survives a reopen of the store on disk.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/PreferenceStore.h"
#include "prefs_test_support.h"

namespace rampline::engine {
namespace {

using testing::ScratchDir;

enum class Kind { Memory, Sqlite };

std::string Name(char prefix, size_t i) {
  std::string name(1, prefix);
  name += std::to_string(i);
  return name;
}

class PrefsStore : public ::testing::TestWithParam<Kind> {
 protected:
  std::unique_ptr<PreferenceStore> Open() {
    return GetParam() == Kind::Memory ? MakeMemoryPreferenceStore()
                                      : OpenSqlitePreferenceStore(_dir / "prefs.sqlite");
  }
  // The same store for the memory kind; a fresh read of the file for the SQLite kind.
  std::unique_ptr<PreferenceStore> Reopen(std::unique_ptr<PreferenceStore> store) {
    if (GetParam() == Kind::Memory) return store;
    store.reset();
    return Open();
  }

 private:
  ScratchDir _dir;
};

// A value read with another type than it was written with answers the caller's default.
TEST_P(PrefsStore, ReadWithOtherTypeAnswersDefault) {
  auto store = Open();
  store->SetInt("i", 7);
  store->SetFloat("f", 2.5f);
  store->SetString("s", "12");
  store->Save();
  store = Reopen(std::move(store));

  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  for (const Case& c : {Case{"i", 7, -1.f, "dflt"}, Case{"f", -1, 2.5f, "dflt"},
                        Case{"s", -1, -1.f, "12"}, Case{"absent", -1, -1.f, "dflt"}}) {
    EXPECT_EQ(store->GetInt(c.key, -1), c.asInt) << c.key;
    EXPECT_EQ(store->GetFloat(c.key, -1.f), c.asFloat) << c.key;
    EXPECT_EQ(store->GetString(c.key, "dflt"), c.asString) << c.key;
    EXPECT_EQ(store->HasKey(c.key), std::string(c.key) != "absent") << c.key;
  }
}

// Writing a key with a new type replaces the old value and its type.
TEST_P(PrefsStore, RewriteChangesType) {
  auto store = Open();
  store->SetInt("k", 3);
  store->Save();
  store->SetString("k", "three");
  store->Save();
  store = Reopen(std::move(store));
  EXPECT_EQ(store->GetInt("k", -1), -1);
  EXPECT_EQ(store->GetString("k"), "three");
  ASSERT_EQ(store->Entries().size(), 1u);
  EXPECT_EQ(store->Entries()[0].type, PrefType::String);
}

// Floats and ints come back bit for bit, odd keys and strings included.
TEST_P(PrefsStore, ValuesRoundTripExactly) {
  const float floats[] = {0.1f,
                          -0.f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          16777217.f,
                          3.14159274f};
  const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  const std::string strings[] = {"", "plain", std::string("nul\0inside", 10), "quote ' \" ;",
                                 "\xc3\xa9t\xc3\xa9 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a"};
  // Keys are data, never SQL: these would break a statement built by pasting text.
  const std::string oddKey = "x'); DROP TABLE prefs; --";

  auto store = Open();
  for (size_t i = 0; i < std::size(floats); ++i) store->SetFloat(Name('f', i), floats[i]);
  for (size_t i = 0; i < std::size(ints); ++i) store->SetInt(Name('i', i), ints[i]);
  for (size_t i = 0; i < std::size(strings); ++i) store->SetString(Name('s', i), strings[i]);
  store->SetInt(oddKey, 5);
  store->SetInt("", 6);
  store->Save();
  store = Reopen(std::move(store));

  for (size_t i = 0; i < std::size(floats); ++i) {
    float got = store->GetFloat(Name('f', i), 99.f);
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(floats[i])) << i << ": " << got;
  }
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store->GetInt(Name('i', i)), ints[i]);
  for (size_t i = 0; i < std::size(strings); ++i) {
    EXPECT_EQ(store->GetString(Name('s', i)), strings[i]) << i;
  }
  EXPECT_EQ(store->GetInt(oddKey), 5);
  EXPECT_EQ(store->GetInt(""), 6);
  EXPECT_EQ(store->Entries().size(), std::size(floats) + std::size(ints) + std::size(strings) + 2);
}

// Deletions, DeleteAll and the writes after it reach the disk with the next save.
TEST_P(PrefsStore, DeleteAndDeleteAllSurviveReopen) {
  auto store = Open();
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  store->SetInt("c", 3);
  store->Save();
  store->DeleteKey("b");
  store->DeleteKey("never-there");
  store->Save();
  store = Reopen(std::move(store));
  EXPECT_TRUE(store->HasKey("a"));
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_EQ(store->GetInt("b", -1), -1);

  store->SetInt("before", 1);
  store->DeleteAll();
  store->SetString("after", "kept");
  EXPECT_TRUE(store->HasUnsavedChanges());
  store->Save();
  EXPECT_FALSE(store->HasUnsavedChanges());
  store = Reopen(std::move(store));
  std::vector<PrefEntry> entries = store->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "after");
  EXPECT_EQ(entries[0].value, "kept");
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsStore, ::testing::Values(Kind::Memory, Kind::Sqlite),
                         [](const auto& info) {
                           return info.param == Kind::Memory ? "Memory" : "Sqlite";
                         });

// Only Save() writes: what was set after the last save is gone when the file is read again.
TEST(PrefsSqliteStore, ChangesReachDiskOnlyOnSave) {
  ScratchDir dir;
  auto store = OpenSqlitePreferenceStore(dir / "prefs.sqlite");
  store->SetInt("saved", 1);
  store->Save();
  store->SetInt("saved", 2);
  store->SetInt("unsaved", 3);
  store->DeleteAll();
  store.reset();

  store = OpenSqlitePreferenceStore(dir / "prefs.sqlite");
  EXPECT_EQ(store->GetInt("saved"), 1);
  EXPECT_FALSE(store->HasKey("unsaved"));
}

// Entries are sorted by key and print ints and floats in full.
TEST(PrefsMemoryStore, EntriesSortedWithFullText) {
  auto store = MakeMemoryPreferenceStore();
  store->SetFloat("b", 0.1f);
  store->SetInt("a", -2147483647 - 1);
  store->SetString("C", "x y");
  store->SetFloat("d", 1e20f);
  std::vector<PrefEntry> entries = store->Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].key, "C");
  EXPECT_EQ(entries[1].value, "-2147483648");
  EXPECT_EQ(entries[2].value, "0.1");
  EXPECT_EQ(std::stof(entries[3].value), 1e20f);
  EXPECT_EQ(entries[2].type, PrefType::Float);
}

}  // namespace
}  // namespace rampline::engine
