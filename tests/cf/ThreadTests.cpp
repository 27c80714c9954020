/*
 * Runs CoreFoundation calls from eight threads at once to check reference counts, interned
 * constants, shared reads and bundle handling under contention. onThreads passes each worker its
 * index and joins them all, so the code after it sees everything they wrote. Results go into
 * vectors sized beforehand, one slot per index, which lets the workers store them without a lock.
 */
#include "BundleFolder.h"
#include "CFTestValues.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

// Each thread gets its own copy of the callable, but the lambdas passed here capture by reference.
// Joining before the return keeps the caller's locals alive for as long as a worker uses them.
template <class Work> void onThreads(Work work) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(work, t);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST(CFThreads, RetainAndReleaseFromManyThreads) {
    const auto shared = makeString("shared");
    onThreads([&](int) {
        // The pairs balance, so 8 x 20000 retains and releases must leave the test's own
        // reference, a count of 1. A lost update would shift it.
        for (int i = 0; i < 20000; ++i) {
            CFRetain(shared.get());
            CFRelease(shared.get());
        }
    });
    EXPECT_EQ(CFGetRetainCount(shared.get()), 1);
}

// The last release may come from any thread, with the other owners gone already.
TEST(CFThreads, LastReleaseOnAnyThread) {
    for (int round = 0; round < 200; ++round) {
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        // The array retains the element through its callbacks, so the temporary may drop its own
        // reference at the end of this line.
        CFArrayAppendValue(array, makeString("element").get());
        // Creation gives one reference and this loop seven more, one for each of the eight threads
        // to release. The array must not be touched after onThreads.
        for (int t = 0; t < kThreads - 1; ++t) {
            CFRetain(array);
        }
        onThreads([&](int) { CFRelease(array); });
    }
}

TEST(CFThreads, ConstantStringsAreInternedOnce) {
    std::vector<std::vector<CFStringRef>> seen(kThreads);
    onThreads([&](int t) {
        for (int i = 0; i < 500; ++i) {
            seen[static_cast<std::size_t>(t)].push_back(
                __CFStringMakeConstantString(("constant " + std::to_string(i)).c_str()));
        }
    });
    for (int t = 1; t < kThreads; ++t) {
        // This compares addresses, not text: for each of the 500 strings, every thread must have
        // received the same object.
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], seen[0]);
    }
}

TEST(CFThreads, ReadingASharedDictionary) {
    const auto dictionary =
        CFRef(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                        &kCFTypeDictionaryValueCallBacks),
              kCFAdopt);
    for (int i = 0; i < 100; ++i) {
        CFDictionarySetValue(dictionary.get(), makeString(std::to_string(i).c_str()).get(),
                             makeNumber(i).get());
    }
    const auto frozen = CFRef(CFDictionaryCreateCopy(nullptr, dictionary.get()), kCFAdopt);
    std::vector<int> found(kThreads, 0);
    onThreads([&](int t) {
        for (int i = 0; i < 100; ++i) {
            // Each thread builds its own key, so a hit depends on the hash and equality callbacks
            // rather than on a matching address.
            const auto key = makeString(std::to_string(i).c_str());
            found[static_cast<std::size_t>(t)] +=
                CFDictionaryContainsKey(frozen.get(), key.get()) ? 1 : 0;
        }
    });
    EXPECT_EQ(found, std::vector<int>(kThreads, 100));
}

// Creating and releasing the same bundle on many threads: every thread gets a valid bundle,
// a dying bundle is never handed out, and all share one while any holds it.
TEST(CFThreads, BundlesCreatedAndReleasedConcurrently) {
    BundleFolder folder;
    const auto url = BundleFolder::url(folder.make("Busy"));
    const auto identifier = makeString(folder.lastIdentifier().c_str());
    onThreads([&](int) {
        for (int i = 0; i < 200; ++i) {
            const CFRef bundle(CFBundleCreate(nullptr, url.get()), kCFAdopt);
            // A failed ASSERT returns from the lambda, ending this worker's loop but not the test.
            ASSERT_TRUE(bundle);
            EXPECT_TRUE(CFEqual(CFBundleGetIdentifier(bundle.get()), identifier.get()));
        }
    });
    // This reference keeps the bundle alive through the next run, so the uncounted pointers stored
    // in seen can still be compared with it afterwards.
    const auto held = CFRef(CFBundleCreate(nullptr, url.get()), kCFAdopt);
    std::vector<CFBundleRef> seen(kThreads);
    onThreads([&](int t) {
        const CFRef bundle(CFBundleCreate(nullptr, url.get()), kCFAdopt);
        seen[static_cast<std::size_t>(t)] = bundle.get();
    });
    EXPECT_EQ(seen, std::vector<CFBundleRef>(kThreads, held.get()));
}

TEST(CFThreads, LoadingOneBundleFromManyThreads) {
    BundleFolder folder;
    const auto bundle =
        CFRef(CFBundleCreate(nullptr, BundleFolder::url(folder.make("Race")).get()), kCFAdopt);
    std::vector<void*> functions(kThreads);
    onThreads([&](int t) {
        // Nothing has loaded the bundle's code yet, so the threads race to load it on demand
        // through this lookup.
        functions[static_cast<std::size_t>(t)] =
            CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("CFTestBundleAnswer"));
    });
    // Checked first, because a vector full of nulls would pass the comparison below.
    ASSERT_NE(functions[0], nullptr);
    EXPECT_EQ(functions, std::vector<void*>(kThreads, functions[0]));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(makeString(folder.lastIdentifier().c_str()).get()),
              bundle.get());
}

} // namespace
