// A one-line progress bar on standard error (see progress_bar.h).
#include "tools/render/progress_bar.h"

#include <cstdio>
#include <unistd.h>

namespace tessora {

// Draws a 40-cell bar over itself on one terminal line by starting each print with a carriage
// return. A total of 0 or less becomes 1, so the division in update is always defined. When stderr
// is not a terminal, update and clear do nothing.
ProgressBar::ProgressBar(int64_t total) : total_(total > 0 ? total : 1), enabled_(::isatty(2) == 1) {}

ProgressBar::~ProgressBar() { clear(); }

void ProgressBar::update(int64_t done) {
    if (!enabled_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first draw and the final count skip the time limit, so a finished run shows a full bar.
    if (drawn_ && done < total_ && now - last_ < std::chrono::milliseconds(100)) {
        return;
    }
    last_ = now;
    drawn_ = true;
    constexpr int width = 40;
    const int filled = static_cast<int>(done * width / total_);
    char bar[width + 1];
    for (int i = 0; i < width; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[width] = '\0';
    std::fprintf(stderr, "\r[%s] %lld/%lld passes", bar, static_cast<long long>(done),
                 static_cast<long long>(total_));
    std::fflush(stderr);
}

void ProgressBar::clear() {
    if (enabled_ && drawn_) {
        std::fprintf(stderr, "\r%*s\r", 70, "");
        std::fflush(stderr);
        drawn_ = false;
    }
}

}  // namespace tessora
