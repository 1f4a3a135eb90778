// Tests of tessora-render's progress line: the bar, the count and the estimate of the time left.
#include <gtest/gtest.h>

#include <string>

#include "render/progress_bar.h"

namespace tessora {
namespace {

TEST(ProgressText, BarCountAndTimeLeft) {
    const std::string empty(40, '.');
    struct Case {
        std::int64_t done;
        std::int64_t total;
        double seconds;
        std::string text;
    };
    const Case cases[] = {
        {0, 100, 0.0, "[" + empty + "] 0/100 passes"},
        {0, 100, 30.0, "[" + empty + "] 0/100 passes"},  // nothing done: no estimate
        {5, 100, 0.4, "[##" + std::string(38, '.') + "] 5/100 passes"},  // too early to tell
        {25, 100, 10.0, "[##########" + std::string(30, '.') + "] 25/100 passes, 0:30 left"},
        {1771, 7081, 30.0, "[##########" + std::string(30, '.') + "] 1771/7081 passes, 1:30 left"},
        {1, 7081, 2.0, "[" + empty + "] 1/7081 passes, 3:56:00 left"},
        {99, 100, 99.0, "[" + std::string(39, '#') + ".] 99/100 passes, 0:01 left"},
        {100, 100, 50.0, "[" + std::string(40, '#') + "] 100/100 passes, 0:00 left"},
        {120, 100, 50.0, "[" + std::string(40, '#') + "] 100/100 passes, 0:00 left"},  // clamped
    };
    for (const Case& c : cases) {
        char text[kProgressTextSize];
        progress_text(c.done, c.total, c.seconds, text);
        EXPECT_EQ(std::string(text), c.text)
            << c.done << "/" << c.total << " after " << c.seconds << " s";
    }
}

}  // namespace
}  // namespace tessora
