#include "shell/key_watcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/patience.h"

namespace tarno::test {
namespace {

using namespace std::chrono_literals;

// Waits, without a time assertion, for the request to take a state; gives
// up after long enough that a watcher that never arms fails the test.
bool becomes(const std::atomic<bool>& request, bool wanted) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (request.load() == wanted) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

class KeyWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(keys_), 0); }
    void TearDown() override {
        close(keys_[0]);
        close(keys_[1]);
    }
    void type(char c) { ASSERT_EQ(write(keys_[1], &c, 1), 1); }
    char take() {
        char c = 0;
        EXPECT_EQ(read(keys_[0], &c, 1), 1);
        return c;
    }
    int keyFd() const { return keys_[0]; }

    std::atomic<bool> request{false};
    WatchedRun run;

private:
    int keys_[2] = {-1, -1};
};

TEST_F(KeyWatcherTest, ATypedKeyArmsTheRequestAndNothingElseDoes) {
    const KeyWatcher watcher(keyFd(), request, run);
    std::this_thread::sleep_for(3 * std::chrono::milliseconds(KeyWatcher::flushIntervalMs));
    EXPECT_FALSE(request.load()) << "armed with no key and no output";
    type('x');
    ASSERT_TRUE(becomes(request, true));
    // Served but not read yet: the key is still there and gives another notice.
    request.store(false);
    ASSERT_TRUE(becomes(request, true));
    EXPECT_EQ(take(), 'x') << "the watcher never reads a key";
    request.store(false);
    std::this_thread::sleep_for(3 * std::chrono::milliseconds(KeyWatcher::flushIntervalMs));
    EXPECT_FALSE(request.load());
}

TEST_F(KeyWatcherTest, WaitingOutputOrKeysArmItWithoutAnyKeyTyped) {
    const KeyWatcher watcher(-1, request, run);
    run.outputWaiting.store(true);
    ASSERT_TRUE(becomes(request, true));
    run.outputWaiting.store(false);
    request.store(false);
    run.keysWaiting.store(true);
    ASSERT_TRUE(becomes(request, true));
}

TEST_F(KeyWatcherTest, EndsWhileARequestWaitsToBeServed) {
    {
        const KeyWatcher watcher(keyFd(), request, run);
        type('x');
        ASSERT_TRUE(becomes(request, true));
    }  // the run ends with the request still armed: the watcher must not hang
    SUCCEED();
}

}  // namespace
}  // namespace tarno::test
