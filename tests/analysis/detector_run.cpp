/*
 * Runs a detector synchronously for the tests: samples go in through feed, and the finished blocks
 * are collected from the global notification queue, which must hold nothing from an earlier run.
 */
#include "tests/analysis/detector_run.h"

#include <gtest/gtest.h>

#include "analysis/messages.h"
#include "analysis/notification_queue.h"

void buildTables() {
    buildSineTable(SineTable);
    if (windowTable.length() != ToneDetector::BLOCK_LENGTH) windowTable.build(ToneDetector::BLOCK_LENGTH);
}

std::vector<Energies> runDetector(ToneDetector& detector, const std::vector<int8_t>& samples) {
    for (int8_t x : samples) detector.feed(x);
    std::vector<Energies> blocks;
    Notification n;
    while (notificationQueue.take(n)) {
        EXPECT_EQ(n.message, unsigned(WM_TONEENERGIES));
        EXPECT_EQ(n.wParam, 0u);
        // The message carries a pointer that the taker must release, so the energies are copied
        // out first.
        auto* energies = reinterpret_cast<ToneEnergies*>(n.lParam);
        Energies copy;
        for (int i = 0; i < 8; ++i) copy[i] = energies->entries[i];
        blocks.push_back(copy);
        releaseToneEnergies(energies);
    }
    return blocks;
}
