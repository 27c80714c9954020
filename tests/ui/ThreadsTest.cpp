// Thread-crossing behaviour of the main queue and the parameter tree (also run under
// ThreadSanitizer). Waits have generous limits and never assert on speed.

#include <AppKit/AppKit.h>
#include <AudioToolbox/AUParameters.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Drives the main loop on the real clock until `done` or a long limit passes.
template <class Predicate> bool runMainLoopUntil(Predicate done) {
    // The loop runs in slices of 10 ms, and the predicate is checked between them. It is asked
    // once more after the limit, so work finished in the last slice still counts; false means the
    // time ran out.
    auto loop = NSRunLoop::mainRunLoop();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < limit)
        loop->runForInterval(0.01);
    return done();
}

TEST(MainQueue, TaskPostedFromAnotherThreadRunsOnTheMainThread) {
    ASSERT_TRUE(NSThread::isMainThread());
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> ran{false};
    // These two are plain variables. The task writes them before it stores the atomic `ran`, and
    // the test reads them only after seeing `ran` true, which orders the accesses even if the task
    // ran on the wrong thread.
    std::thread::id ranOn;
    bool wasMain = false;
    std::thread poster([&] {
        EXPECT_FALSE(NSThread::isMainThread());
        dispatch_async(dispatch_get_main_queue(), [&] {
            ranOn = std::this_thread::get_id();
            wasMain = NSThread::isMainThread();
            ran = true;
        });
    });
    poster.join();
    ASSERT_TRUE(runMainLoopUntil([&] { return ran.load(); }));
    EXPECT_EQ(ranOn, mainId);
    EXPECT_TRUE(wasMain);
}

TEST(MainQueue, TasksFromEachThreadKeepTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kTasks = 200;
    // No lock is needed: the outer vector gets its full size before any thread starts, and the
    // inner ones are appended to only by tasks on the main queue, not by the posting threads.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i)
                dispatch_async(dispatch_get_main_queue(), [&, t, i] {
                    seen[t].push_back(i);
                    ++finished;
                });
        });
    for (auto& poster : posters)
        poster.join();
    // 4 x 200 = 800 tasks must finish before `seen` is read. How the threads interleave is left
    // open; only the order within each is checked.
    ASSERT_TRUE(runMainLoopUntil([&] { return finished.load() == kThreads * kTasks; }));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kTasks));
        for (int i = 0; i < kTasks; ++i)
            EXPECT_EQ(seen[t][i], i);
    }
}

// Builds four parameters, "p0" to "p3", with addresses 0 to 3 and values from 0 to 1. The tests
// use a thread's index or a literal as the address, so they rely on this numbering.
std::shared_ptr<AUParameterTree> makeTree() {
    std::vector<std::shared_ptr<AUParameterNode>> parameters;
    for (AUParameterAddress address = 0; address < 4; ++address)
        parameters.push_back(AUParameterTree::createParameterWithIdentifier(
            "p" + std::to_string(address), "P", address, 0, 1, 0, std::nullopt, 0, {}, {}));
    return AUParameterTree::createTreeWithChildren(parameters);
}

TEST(ParameterTreeThreads, RemovedObserversAreNeverCalledWhileOtherThreadsSetValues) {
    auto tree = makeTree();
    std::atomic<bool> stop{false};
    std::atomic<int> lateCalls{0};
    std::vector<std::thread> setters;
    for (int t = 0; t < 4; ++t)
        setters.emplace_back([&, t] {
            auto parameter = tree->parameterWithAddress(static_cast<AUParameterAddress>(t));
            // Values cycle through 0 to 0.99, inside the parameter's range, and each differs from
            // the one before.
            for (int i = 0; !stop; ++i)
                parameter->setValue(static_cast<AUValue>(i % 100) / 100);
        });
    for (int round = 0; round < 300; ++round) {
        // Each round has its own flag, shared with the observer, so a call that came late would
        // still read live memory. The flag is raised only after removal returns; calls made before
        // that point are legitimate and not counted.
        auto removed = std::make_shared<std::atomic<bool>>(false);
        auto token = tree->tokenByAddingParameterObserver(
            [removed, &lateCalls](AUParameterAddress, AUValue) {
                if (*removed)
                    ++lateCalls;
            });
        // Gives the setters a chance to be inside the observer when the removal starts.
        std::this_thread::yield();
        tree->removeParameterObserver(token);
        *removed = true;
    }
    // Must come before the joins, since the setters loop until they see it.
    stop = true;
    for (auto& setter : setters)
        setter.join();
    EXPECT_EQ(lateCalls.load(), 0);
}

TEST(ParameterTreeThreads, RemovalWaitsForACallInFlight) {
    auto tree = makeTree();
    std::atomic<bool> entered{false}, mayLeave{false}, left{false}, removalReturned{false};
    // The observer holds its call open until `mayLeave` is set and marks `left` as its last act,
    // so `left` tells whether the call was over.
    auto token = tree->tokenByAddingParameterObserver([&](AUParameterAddress, AUValue) {
        entered = true;
        while (!mayLeave)
            std::this_thread::yield();
        left = true;
    });
    std::thread setter([&] { tree->parameterWithAddress(0)->setValue(0.5f); });
    // The remover starts only once the call is known to be in flight; otherwise removal could
    // finish before the observer was ever entered.
    while (!entered)
        std::this_thread::yield();
    std::thread remover([&] {
        tree->removeParameterObserver(token);
        removalReturned = true;
        EXPECT_TRUE(left.load());
    });
    // Give the remover every chance to return early if it did not wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removalReturned.load());
    // Releases the observer, and with it both threads; joining before this would hang.
    mayLeave = true;
    setter.join();
    remover.join();
    EXPECT_TRUE(removalReturned.load());
}

TEST(ParameterTreeThreads, ObserversRunOnTheThreadThatSetTheValue) {
    auto tree = makeTree();
    std::thread::id calledOn;
    tree->tokenByAddingParameterObserver(
        [&](AUParameterAddress, AUValue) { calledOn = std::this_thread::get_id(); });
    std::thread::id setterId;
    std::thread setter([&] {
        setterId = std::this_thread::get_id();
        tree->parameterWithAddress(2)->setValue(0.25f, nullptr);
    });
    // The join also makes the two plain thread ids, written on other threads, fit to read here.
    setter.join();
    EXPECT_EQ(calledOn, setterId);
}

} // namespace
