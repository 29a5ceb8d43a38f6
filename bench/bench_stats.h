#pragma once
// Figures of a benchmark's rounds: the median, and the spread as
// "lowest-highest", so a noisy machine shows in the figures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qs::bench {

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string spread(const std::vector<double>& values, const char* format = "%.0f") {
    char low[32], high[32];
    std::snprintf(low, sizeof low, format, *std::min_element(values.begin(), values.end()));
    std::snprintf(high, sizeof high, format, *std::max_element(values.begin(), values.end()));
    return std::string(low) + "-" + high;
}

// The count of rounds given as argument `index`, else `fallback` (also for
// anything that is not a positive number).
inline int rounds_argument(int argc, char** argv, int index, int fallback) {
    int rounds = argc > index ? std::atoi(argv[index]) : fallback;
    return rounds < 1 ? fallback : rounds;
}

}  // namespace qs::bench
