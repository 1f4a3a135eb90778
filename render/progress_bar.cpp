// A one-line progress bar with the time left (see progress_bar.h).
#include "render/progress_bar.h"

#include <cstdio>

#include "port/standard_streams.h"

namespace tessora {
namespace {

// Draws a bar that rewrites its own terminal line, with the text worked out apart from the
// drawing. update limits how often it draws and hands the elapsed time to progress_text, which
// clamps the counts before formatting them. Call clear before printing other messages to stderr,
// or they land on the bar's line.
constexpr int kBarWidth = 40;

// Seconds as m:ss, or h:mm:ss from an hour up.
void clock_text(std::int64_t seconds, char (&out)[32]) {
    const long long s = static_cast<long long>(seconds);
    if (s >= 3600) {
        // 3725 s gives 1:02:05, from 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5.
        std::snprintf(out, sizeof out, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(out, sizeof out, "%lld:%02lld", s / 60, s % 60);
    }
}

}  // namespace

void progress_text(std::int64_t done, std::int64_t total, double seconds,
                   char (&out)[kProgressTextSize]) {
    if (total < 1) {
        total = 1;
    }
    if (done < 0) {
        done = 0;
    }
    if (done > total) {
        done = total;
    }
    char bar[kBarWidth + 1];
    // Multiplies first, since done / total is 0 until the end. Rounding down keeps the bar from
    // filling early: 399 of 400 gives 39.
    const std::int64_t filled = done * kBarWidth / total;
    for (int i = 0; i < kBarWidth; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[kBarWidth] = '\0';
    char left[32] = "";
    if (done > 0 && seconds >= 0.5) {
        // 100 of 400 passes in 10 s is 0.1 s each, so 300 more take 30 s.
        const double estimate =
            seconds / static_cast<double>(done) * static_cast<double>(total - done);
        clock_text(static_cast<std::int64_t>(estimate + 0.5), left);
    }
    std::snprintf(out, sizeof out, "[%s] %lld/%lld passes%s%s%s", bar, static_cast<long long>(done),
                  static_cast<long long>(total), left[0] != '\0' ? ", " : "", left,
                  left[0] != '\0' ? " left" : "");
}

ProgressBar::ProgressBar(std::int64_t total)
    : total_(total > 0 ? total : 1),
      enabled_(standard_error_is_terminal()),
      start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
    clear();
}

void ProgressBar::update(std::int64_t done) {
    if (!enabled_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first draw and the last pass skip the limit, so the bar appears at once and ends full.
    if (drawn_ && done < total_ && now - last_ < std::chrono::milliseconds(100)) {
        return;
    }
    last_ = now;
    drawn_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    char text[kProgressTextSize];
    progress_text(done, total_, seconds, text);
    std::fprintf(stderr, "\r%s", text);
    std::fflush(stderr);
}

void ProgressBar::clear() {
    if (enabled_ && drawn_) {
        std::fputs("\r\033[K", stderr);  // back to the start, erase to the end of the line
        std::fflush(stderr);
        drawn_ = false;
    }
}

}  // namespace tessora
