#pragma once

#include <QString>
#include <functional>

class ContentDatabase;

// A large content database for benchmarks, the same from the same seed:
// at full scale 2,000+ books (some of 10 MB) and 500+ MB of text, 100,000+
// posts and 50,000+ prayer-book rows, in the three languages.
namespace LargeContent {

struct Options
{
    quint64 seed = 1;
    double scale = 1.0; // below 1 for a quick, smaller file
};

void write(ContentDatabase &db, const Options &options, const std::function<void(const QString &)> &progress);

// The ids the benchmark reads (the first 10 MB book, a busy category, ...)
// are found by query, not assumed; see bench/bench_catalogue.cpp.

} // namespace LargeContent
