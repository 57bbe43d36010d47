/*
 * Keeps a small cache of built rows under one lock, looked up by whether a set fits the
 * increments, and fills the global tone tables once per process.
 */
#include "library/shared_rows.h"

#include <mutex>
#include <new>
#include <vector>

#include "analysis/tone_detector.h"
#include "analysis/tone_tables.h"

namespace {

std::mutex guard;
std::vector<std::shared_ptr<ToneRows>> kept;  // oldest first

}  // namespace

std::shared_ptr<const ToneRows> sharedRows(const uint16_t increments[TONE_COUNT]) {
    // Held through the build as well, so two threads wanting the same new set do not both build
    // it.
    std::lock_guard<std::mutex> lock(guard);
    for (const std::shared_ptr<ToneRows>& rows : kept)
        if (rows->fits(increments)) return rows;
    std::shared_ptr<ToneRows> rows(new (std::nothrow) ToneRows);
    if (!rows || !rows->build(increments)) return nullptr;
    if (kept.size() >= KEPT_ROW_SETS) kept.erase(kept.begin());
    kept.push_back(rows);
    return rows;
}

void buildToneTablesOnce() {
    // Initialising a function's static is thread-safe in C++: later callers wait until the tables
    // are complete.
    static const bool built = [] {
        buildSineTable(SineTable);
        windowTable.build(ToneDetector::BLOCK_LENGTH);
        return true;
    }();
    (void)built;
}
