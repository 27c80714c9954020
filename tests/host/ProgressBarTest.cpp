/*
 * Checks the exact text a progress bar draws into a temporary stdio stream, and when a bar is
 * wanted at all. The bar and the helper share one FILE, so the text is read back only once the bar
 * has finished.
 */
#include "host/ProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Quavelle::Host {
namespace {

std::string written(std::FILE* file) {
    // Stdio needs a repositioning or a flush between writing and reading the same stream; the
    // rewind does both jobs.
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(ProgressBar, RedrawsInPlaceOnlyWhenThePercentageChanges) {
    std::FILE* file = std::tmpfile();
    ProgressBar bar(file, 1000, true);
    bar.update(0);
    bar.update(4); // still 0 %
    bar.update(500);
    bar.update(1000);
    bar.finish();
    // A drawn line is 11 + 40 + 6 = 57 columns wide, so the 60 blanks from finish() cover it.
    EXPECT_EQ(written(file), "\rrendering [" + std::string(40, '-') + "]   0%" + "\rrendering [" +
                                 std::string(20, '#') + std::string(20, '-') + "]  50%" +
                                 "\rrendering [" + std::string(40, '#') + "] 100%" + "\r" +
                                 std::string(60, ' ') + "\r");
    std::fclose(file);
}

TEST(ProgressBar, DisabledBarWritesNothing) {
    std::FILE* file = std::tmpfile();
    ProgressBar bar(file, 1000, false);
    bar.update(500);
    bar.finish();
    EXPECT_EQ(written(file), "");
    std::fclose(file);
}

TEST(ProgressBar, IsNotWantedOffATerminalOrForShortInput) {
    std::FILE* file = std::tmpfile();
    EXPECT_FALSE(ProgressBar::wanted(file, 60.0));
    EXPECT_FALSE(ProgressBar::wanted(stdin, ProgressBar::kMinimumSeconds));
    std::fclose(file);
}

} // namespace
} // namespace Quavelle::Host
