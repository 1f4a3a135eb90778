// A one-line progress bar with an estimate of the time left, on standard error for tessora-render,
// shown only when stderr is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstddef>

namespace tessora {

// The bar's text for `done` of `total` passes after `seconds` of work, e.g.
// "[##########..............................] 1771/7081 passes, 1:02 left". The estimate
// (the time per pass so far times the passes still to go) appears once a pass is done and half
// a second has gone by; below an hour it reads m:ss, above h:mm:ss. Writes into `out` (a
// caller's buffer, cut to fit) and allocates nothing.
inline constexpr std::size_t kProgressTextSize = 160;
void progress_text(std::int64_t done, std::int64_t total, double seconds,
                   char (&out)[kProgressTextSize]);

class ProgressBar {
  public:
    // total: passes expected (> 0). Shows nothing unless stderr is a terminal. The clock of
    // the estimate starts here.
    explicit ProgressBar(std::int64_t total);
    ~ProgressBar();

    // Called after each pass with the number of passes done; redraws at most ten times a second.
    void update(std::int64_t done);

    // Clears the line; called once at the end (also by the destructor).
    void clear();

  private:
    std::int64_t total_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace tessora
