// A one-line progress bar on standard error for tessora-render, shown only when stderr is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace tessora {

class ProgressBar {
public:
    // total: passes expected (> 0). Shows nothing unless stderr is a terminal.
    explicit ProgressBar(int64_t total);
    ~ProgressBar();

    // Called after each pass with the number of passes done; redraws at most ten times a second.
    void update(int64_t done);

    // Clears the line; called once at the end (also by the destructor).
    void clear();

private:
    int64_t total_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace tessora
