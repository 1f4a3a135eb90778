// Checks on a record of calls that look only at what matters: how often a call was made, and
// whether some calls come in a given order with any others between. Used by the display, driver
// and reliability tests, so that a harmless added call does not break them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tessora::testing {

// Index of the first record at or after `from` that starts with `prefix`; calls.size() if none.
inline std::size_t find_call(const std::vector<std::string>& calls, const std::string& prefix,
                             std::size_t from = 0) {
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (calls[i].rfind(prefix, 0) == 0) return i;
    }
    return calls.size();
}

// How many records start with `prefix`.
inline std::size_t count_calls(const std::vector<std::string>& calls, const std::string& prefix) {
    std::size_t n = 0;
    for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Success when `calls` hold, in this order, a record starting with each of `steps` (other records
// may come before, between and after); otherwise names the first step missing or out of order,
// and whether it was made at all.
inline ::testing::AssertionResult in_order(const std::vector<std::string>& calls,
                                           const std::vector<std::string>& steps) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const std::size_t found = find_call(calls, steps[k], at);
        if (found == calls.size()) {
            auto failure = ::testing::AssertionFailure() << "\"" << steps[k] << "\" ";
            if (find_call(calls, steps[k]) == calls.size()) return failure << "was never made";
            return failure << "came only before \"" << steps[k - 1] << "\"";
        }
        at = found + 1;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tessora::testing
