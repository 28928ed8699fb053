/*
 * Exercises the file helpers against a real temporary tree: resolving paths below a base
 * directory, reading, writing, moving and deleting files, and joining path pieces. The fixture
 * makes two sibling folders and maps one as the writable base and the other as the
 * streaming-assets base, so a write that escapes the first would show up as a change in the
 * second. The bases are set through static calls, so SetUp has to point them at the new tree
 * before a test uses a helper.
 */
#include "framework/core/FileUtility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/DirectoryHandle.h"
#include "support/UniqueTempDir.h"

namespace Talvane {
namespace {

namespace fs = std::filesystem;

// A fresh persistent-data directory beside an "outside" directory that must stay untouched.
class FileUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = rampline::testing::MakeUniqueTempDir("rampline-files");
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "outside");
    std::ofstream(root_ / "outside" / "secret.txt") << "secret";
    FileUtility::SetBaseDirectory(TargetDirectory::PersistentDataPath, (root_ / "data").string());
    // The outside folder doubles as the streaming-assets base, so the read-only test works on the
    // same secret.txt that the escape test guards.
    FileUtility::SetBaseDirectory(TargetDirectory::StreamingAssets, (root_ / "outside").string());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(FileUtilityTest, PathsThatLeaveTheBaseDirectoryAreRefused) {
  // The link sits under data and its name holds no dots, so a check of the path text alone would
  // let it through; links have to be resolved to refuse it.
  fs::create_symlink(root_ / "outside", root_ / "data" / "link");
  // The second path goes down one folder and up two, so it ends in root_/outside even though it
  // starts with a harmless name. The last two reach the same folder through the link, with and
  // without a name after it.
  const char* escapes[] = {"../outside/secret.txt",
                           "a/../../outside/secret.txt",
                           "..",
                           "/etc/passwd",
                           "link/secret.txt",
                           "link"};
  for (const char* path : escapes) {
    // Path resolution signals a refusal with an empty string, reads with an empty optional, and
    // the changing calls with false.
    EXPECT_EQ(FileUtility::GetGlobalPathToFile(path, TargetDirectory::PersistentDataPath), "")
        << path;
    EXPECT_FALSE(FileUtility::ReadTextFile(path, TargetDirectory::PersistentDataPath)) << path;
    EXPECT_FALSE(FileUtility::WriteTextFile(path, "x", TargetDirectory::PersistentDataPath))
        << path;
    EXPECT_FALSE(FileUtility::DeleteFile(path, TargetDirectory::PersistentDataPath)) << path;
    EXPECT_FALSE(FileUtility::DeleteDirectory(path, TargetDirectory::PersistentDataPath)) << path;
  }
  // The length is given because a plain C string would end at the NUL and arrive as "a", which is
  // a valid name.
  EXPECT_FALSE(
      FileUtility::WriteTextFile(std::string("a\0b", 3), "x", TargetDirectory::PersistentDataPath));
  EXPECT_TRUE(fs::exists(root_ / "outside" / "secret.txt"));
  // Existence alone would miss an overwrite, so the content is compared too.
  std::ifstream secret(root_ / "outside" / "secret.txt");
  std::string text;
  secret >> text;
  EXPECT_EQ(text, "secret");

  // Names that merely contain dots stay inside.
  EXPECT_EQ(FileUtility::GetGlobalPathToFile("a/..b/c..", TargetDirectory::PersistentDataPath),
            (root_ / "data" / "a/..b/c..").string());
  EXPECT_EQ(FileUtility::GetGlobalPathToFile("/abs/path", TargetDirectory::Global), "/abs/path");
}

TEST_F(FileUtilityTest, WritesReadBackAndLeaveNoTemporaryFiles) {
  const auto target = TargetDirectory::PersistentDataPath;
  EXPECT_TRUE(FileUtility::WriteTextFile("cache/meta/a.json", "{\"v\":1}", target));
  // The second write to the same path must replace the first text, not append to it.
  EXPECT_TRUE(FileUtility::WriteTextFile("cache/meta/a.json", "{\"v\":2}", target));
  EXPECT_EQ(FileUtility::ReadTextFile("cache/meta/a.json", target), "{\"v\":2}");
  // NUL, newline and carriage return are the bytes that string handling or a text-mode conversion
  // would cut or change.
  const std::vector<std::uint8_t> bytes = {0, 255, 10, 13};
  EXPECT_TRUE(FileUtility::WriteBinaryFile("bin", bytes, target));
  EXPECT_EQ(FileUtility::ReadBinaryFile("bin", target), bytes);
  // Two files are expected: a.json, which was written twice but counts once, and bin.
  int entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "data")) {
    if (entry.is_regular_file()) ++entries;
  }
  EXPECT_EQ(entries, 2) << "no temporary file is left beside the written ones";

  // No "moved" folder exists yet, so the move has to create it.
  EXPECT_TRUE(FileUtility::MoveFile("bin", "moved/bin", target));
  EXPECT_FALSE(FileUtility::FileExists("bin", target));
  EXPECT_TRUE(FileUtility::FileExists("moved/bin", target));
  EXPECT_TRUE(FileUtility::DeleteFile("moved/bin", target));
  EXPECT_FALSE(FileUtility::DeleteFile("moved/bin", target));
  EXPECT_TRUE(FileUtility::DirectoryExists("cache/meta", target));
  EXPECT_TRUE(FileUtility::DeleteDirectory("cache", target));
  EXPECT_FALSE(FileUtility::DirectoryExists("cache", target));
  EXPECT_FALSE(FileUtility::DeleteDirectory("", target)) << "the base itself stays";
  EXPECT_TRUE(fs::is_directory(root_ / "data"));
}

TEST_F(FileUtilityTest, StreamingAssetsAreReadOnly) {
  EXPECT_EQ(FileUtility::ReadTextFile("secret.txt", TargetDirectory::StreamingAssets), "secret");
  EXPECT_FALSE(FileUtility::WriteTextFile("new.txt", "x", TargetDirectory::StreamingAssets));
  EXPECT_FALSE(FileUtility::DeleteFile("secret.txt", TargetDirectory::StreamingAssets));
  EXPECT_TRUE(fs::exists(root_ / "outside" / "secret.txt"));
  EXPECT_FALSE(fs::exists(root_ / "outside" / "new.txt"));
}

// A folder where a file is expected is a failed read, never an exception or an empty file.
TEST_F(FileUtilityTest, ReadingAFolderFails) {
  fs::create_directories(root_ / "data" / "folder");
  const auto target = TargetDirectory::PersistentDataPath;
  EXPECT_EQ(FileUtility::ReadTextFile("folder", target), std::nullopt);
  EXPECT_EQ(FileUtility::ReadBinaryFile("folder", target), std::nullopt);
  EXPECT_EQ(FileUtility::ReadTextFile((root_ / "data").string(), TargetDirectory::Global),
            std::nullopt);
}

// Writes walk down from the base folder by folder and never through a link, so a folder
// that becomes a link after the path was checked leads nowhere outside (the download test
// swaps one mid-transfer).
TEST_F(FileUtilityTest, WritesNeverFollowALinkBelowTheBase) {
  fs::create_directories(root_ / "data" / "a");
  EXPECT_TRUE(DirectoryHandle::OpenBelow((root_ / "data").string(), "a/new").IsOpen());
  EXPECT_TRUE(fs::is_directory(root_ / "data" / "a" / "new"));
  fs::create_directory_symlink(root_ / "outside", root_ / "data" / "b");
  // "b" is the link itself, "b/c" would create c inside the outside folder, and "a/../b" comes to
  // the link by way of a parent step.
  for (const char* folder : {"b", "b/c", "a/../b"}) {
    DirectoryHandle handle = DirectoryHandle::OpenBelow((root_ / "data").string(), folder);
    EXPECT_FALSE(handle.IsOpen()) << folder;
  }
  EXPECT_FALSE(fs::exists(root_ / "outside" / "c"));
}

TEST(FileUtility, CombinePath) {
  // Each joint ends up with one slash, whichever side brought it. Empty pieces are skipped and a
  // trailing slash is dropped, but a lone "/" survives as the root.
  EXPECT_EQ(FileUtility::CombinePath({"a/", "/b", "c"}), "a/b/c");
  EXPECT_EQ(FileUtility::CombinePath({"/root", "", "x/"}), "/root/x");
  EXPECT_EQ(FileUtility::CombinePath({"/", "x"}), "/x");
  EXPECT_EQ(FileUtility::CombinePath(std::vector<std::string>{"a", "b"}), "a/b");
}

}  // namespace
}  // namespace Talvane
