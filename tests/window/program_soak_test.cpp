// A long run of zerbafon.exe: file after file, some at 44.1 kHz 16-bit stereo and
// some at 8 kHz 8-bit mono, while a recording is started and stopped between and
// during them. Afterwards the process holds no more handles or memory than once
// both sources had run, every file drew the cells its length implies, and the
// window still answers.
//
// ZERBAFON_SOAK_FILES and ZERBAFON_SOAK_RECORDINGS set the run's length (30 and 50);
// scripts/soak.sh runs longer ones. The figures are printed in one line "soak: ...".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/window/program_fixture.h"
#include "tools/tone_generator.h"

namespace {

unsigned setting(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value && *value ? unsigned(std::strtoul(value, nullptr, 10)) : fallback;
}

struct SoakFile {
    std::string name;
    int frames;
    int cells;  // what zerbafon-decode --blocks finds in it: one per block the detector completes
};

// Files of three or four keys, about a second each; every third is 44.1 kHz
// 16-bit stereo (its detector averages three samples into one), the others 8 kHz
// 8-bit mono. Their lengths differ, so a file that drew another's count of cells
// shows. Noise of a seed of each file's own lies under the keys: no cell is
// silent, so a cell that a file draws looks like no cell of another file.
std::vector<SoakFile> writeSoakFiles(unsigned count) {
    const char* const keys = "123456789*0#";
    std::vector<SoakFile> files;
    for (unsigned i = 0; i < count; ++i) {
        WavLayout layout;
        if (i % 3 == 0) {
            layout.sampleRate = 44100;
            layout.bitsPerSample = 16;
            layout.channels = 2;
        }
        Signal signal(layout.sampleRate);
        unsigned presses = 3 + i % 2, gapMs = 100 + 10 * (i % 5);
        for (unsigned k = 0; k < presses; ++k) {
            signal.appendSilence(layout.sampleRate * gapMs / 1000);
            signal.appendKey(keys[(i + k) % 12], layout.sampleRate * 150 / 1000, 60.0);
        }
        signal.appendSilence(layout.sampleRate * gapMs / 1000);
        signal.addNoise(8.0, i + 1);
        char name[32];
        std::snprintf(name, sizeof name, "soak_%02u.wav", i);
        std::string path = std::string(TEST_FIXTURE_DIR) + "/" + name;
        std::vector<Energies> cells;
        if (!writeFile(path, wavFileBytes(signal, layout)) || !expectedCells(fixture(name), cells)) return {};
        files.push_back({name, int(signal.length()), int(cells.size())});
    }
    return files;
}

class Soak : public Program {
protected:
    // Until the bar has this range: the file's start has reached the window. Until
    // then the bar still shows the previous file's end.
    bool waitForRange(int range) {
        DWORD start = GetTickCount();
        while (user.progressRange() != range) {
            if (GetTickCount() - start > 5000) return false;
            Sleep(10);
        }
        return true;
    }

    // The cells that changed between two captures, in a line "0-77 80" for a message.
    static std::string changedList(const Pixels& before, const Pixels& after) {
        std::string list;
        int from = -1;
        for (int cell = 0; cell <= FIRST_PAGE_CELLS; ++cell) {
            bool changed = cell < FIRST_PAGE_CELLS && cellChanged(before, after, cell);
            if (changed && from < 0) from = cell;
            if (!changed && from >= 0) {
                list += std::to_string(from) + (cell - 1 > from ? "-" + std::to_string(cell - 1) : "") + " ";
                from = -1;
            }
        }
        return list;
    }

    // The cells drawn since the capture before: the grid keeps what earlier files
    // drew, so they are the cells up to the last that changed.
    static int cellsDrawnSince(const Pixels& before, const Pixels& after) {
        for (int cell = FIRST_PAGE_CELLS - 1; cell >= 0; --cell)
            if (cellChanged(before, after, cell)) return cell + 1;
        return 0;
    }

    // Once the file has ended, and a recording stopped: no cell arrives for a while.
    Pixels waitForSteadyGrid() {
        Pixels grid = user.capture(IDC_GRID);
        for (int steady = 0; steady < 3;) {
            Sleep(150);
            Pixels now = user.capture(IDC_GRID);
            steady = now.values == grid.values ? steady + 1 : 0;
            grid = now;
        }
        return grid;
    }

    void recordFor(DWORD ms) {
        user.command(IDM_RECORD);
        Sleep(ms);
        user.command(IDM_STOPRECORD);
        ++recordings;
    }

    unsigned recordings = 0;
};

TEST_F(Soak, ManyFilesAndRecordingsLeaveHandlesAndMemoryAsAfterTheFirst) {
    const unsigned fileCount = setting("ZERBAFON_SOAK_FILES", 30);
    const unsigned recordingCount = setting("ZERBAFON_SOAK_RECORDINGS", 50);
    std::vector<SoakFile> files = writeSoakFiles(fileCount < 30 ? fileCount : 30);
    ASSERT_FALSE(files.empty());
    start();
    DWORD began = GetTickCount();

    // Every third file has a recording started and stopped while it plays; the
    // other recordings are spread over the gaps between files.
    const unsigned during = (fileCount + 1) / 3;
    const unsigned between = recordingCount > during ? recordingCount - during : 0;
    ProcessUsage first;
    unsigned gapsDone = 0;
    for (unsigned i = 0; i < fileCount; ++i) {
        const SoakFile& file = files[i % files.size()];
        SCOPED_TRACE("file " + std::to_string(i) + " " + file.name);
        // Each load restarts the grid at its first cell, over what earlier files drew.
        Pixels before = user.capture(IDC_GRID);
        ASSERT_TRUE(user.load(fixture(file.name.c_str())));
        ASSERT_TRUE(waitForRange(file.frames)) << "range " << user.progressRange() << ", not " << file.frames;
        bool recorded = i % 3 == 1 && recordings < recordingCount;
        if (recorded) {
            Sleep(200);
            recordFor(250);
        }
        ASSERT_TRUE(user.waitForProgressEnd()) << "position " << user.progressPosition() << " of "
                                               << user.progressRange();
        Pixels after = waitForSteadyGrid();
        int drawn = cellsDrawnSince(before, after);
        // Recorded blocks add cells; a detector reset by the recording's start can drop one.
        if (recorded) EXPECT_GE(drawn, file.cells - 1) << changedList(before, after);
        else EXPECT_EQ(drawn, file.cells) << changedList(before, after);

        // Between this file and the next, the recordings that fall due by now.
        unsigned due = between * (i + 1) / fileCount;
        for (; gapsDone < due && recordings < recordingCount; ++gapsDone) recordFor(150 + 50 * (gapsDone % 3));
        waitForSteadyGrid();
        if (i == 0) {
            // Both sources have run once: what the platform keeps for them is in place.
            if (recordings == 0) recordFor(150);
            settle();
            first = usageOf(user.processHandle());
        }
    }
    while (recordings < recordingCount) recordFor(150);
    settle();
    ProcessUsage last = usageOf(user.processHandle());
    double seconds = (GetTickCount() - began) / 1000.0;
    std::printf("soak: %u files, %u recordings, %.1f s; after the first file and at the end: handles %lu, %lu "
                "(and the file dialog's %lu, %lu history keys); threads %lu, %lu; private bytes %lu KiB, %lu KiB\n",
                fileCount, recordings, seconds, static_cast<unsigned long>(first.handles - first.dialogHistoryKeys),
                static_cast<unsigned long>(last.handles - last.dialogHistoryKeys),
                static_cast<unsigned long>(first.dialogHistoryKeys), static_cast<unsigned long>(last.dialogHistoryKeys),
                static_cast<unsigned long>(first.threads),
                static_cast<unsigned long>(last.threads), static_cast<unsigned long>(first.privateBytes / 1024),
                static_cast<unsigned long>(last.privateBytes / 1024));
    std::fflush(stdout);

    ASSERT_GT(first.handles, 0u) << "no handle count for the program";
    ASSERT_GT(first.privateBytes, 0u) << "no private bytes for the program";
    // A handle kept per file or per recording would add at least 29; the few
    // allowed are the platform's own, which it opens and closes as it likes.
    EXPECT_LE(last.handles - last.dialogHistoryKeys, first.handles - first.dialogHistoryKeys + 8);
    EXPECT_LE(last.threads, first.threads + 2);
    // Measured under Wine: once, somewhere in the first files, the platform takes
    // another 1.1 to 1.5 MB; otherwise the figure moves by some 50 KiB over 30 or
    // 200 files. 3 MiB above the first file's level leaves room for that. Keeping
    // every file's two buffers and every block of samples (a byte a sample, 20
    // blocks a second) would add some 1 MB over thirty files and fifty recordings,
    // and over 5 MB in scripts/soak.sh's 200 files.
    EXPECT_LE(last.privateBytes, first.privateBytes + (3u << 20));

    user.command(IDM_ABOUT);
    expectMessage(L"zerbafon: DTMF+CLIP decoder");
}

}  // namespace
