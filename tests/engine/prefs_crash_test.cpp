// A process killed at any moment of a save leaves one whole save on disk, never a mix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/PreferenceStore.h"
#include "prefs_test_support.h"

namespace rampline::engine {
namespace {

constexpr int kKeys = 200;

// Save n writes every key with n, and "Odd" exists exactly when n is odd.
[[noreturn]] void SaveRoundsForever(const std::filesystem::path& file) {
  auto store = OpenSqlitePreferenceStore(file);
  for (int n = store->GetInt("Round") + 1;; ++n) {
    store->SetInt("Round", n);
    for (int k = 0; k < kKeys; ++k) store->SetInt("Key" + std::to_string(k), n);
    store->SetFloat("Half", static_cast<float>(n) / 2.f);
    if (n % 2) {
      store->SetString("Odd", std::to_string(n));
    } else {
      store->DeleteKey("Odd");
    }
    store->Save();
  }
}

TEST(PrefsCrash, KilledWhileSavingLeavesOneWholeSave) {
  testing::ScratchDir dir;
  const std::filesystem::path file = dir / "prefs.sqlite";
  std::mt19937 random(2024);
  int lastRound = 0;
  for (int kill = 0; kill < 6; ++kill) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveRoundsForever(file);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(60, 260)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended on its own";

    testing::ErrorLines errors;
    auto store = OpenSqlitePreferenceStore(file);
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    const int round = store->GetInt("Round");
    SCOPED_TRACE("kill " + std::to_string(kill) + " after round " + std::to_string(round));
    // Saves that returned are kept: the rounds only grow.
    EXPECT_GE(round, lastRound);
    lastRound = round;
    if (round == 0) {
      EXPECT_TRUE(store->Entries().empty());
      continue;
    }
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(store->GetInt("Key" + std::to_string(k)), round) << k;
    EXPECT_EQ(store->GetFloat("Half"), static_cast<float>(round) / 2.f);
    EXPECT_EQ(store->HasKey("Odd"), round % 2 == 1);
    EXPECT_EQ(store->Entries().size(), static_cast<size_t>(kKeys + 2 + round % 2));
  }
  // The child got far enough to save between kills.
  EXPECT_GT(lastRound, 6);
}

}  // namespace
}  // namespace rampline::engine
