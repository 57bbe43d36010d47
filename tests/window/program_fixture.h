#pragma once
// The fixture of the end-to-end tests: zerbafon.exe started fresh for each test,
// the files it is given, and what its panels should show.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/expected_grid.h"
#include "tools/driver/panel_pixels.h"
#include "tools/driver/program_user.h"
#include "tools/wav_bytes.h"

const uint32_t FIRST_GREY = 0xC0C0C0;
const uint32_t SECOND_GREY = 0xD4D4D4;
const int FIRST_PAGE_CELLS = 260;

extern const std::string SCREENSHOTS;
extern const std::wstring PROGRAM;

// A file written for the tests (see program_fixture.cpp), as the Open dialog wants it.
std::wstring fixture(const char* name);

class Program : public ::testing::Test {
protected:
    // A screenshot of the window, for a person to look at.
    void TearDown() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        if (user.window() && IsWindow(user.window()))
            user.screenshot(SCREENSHOTS + "/" + name + ".bmp");
    }

    void start(const std::vector<std::wstring>& environment = {}) {
        ASSERT_TRUE(user.start(PROGRAM, environment))
            << "no window titled zerbafon (last process creation error " << user.lastStartError() << ")";
        emptyGrid = user.capture(IDC_GRID);
        emptyScope = user.capture(IDC_SCOPE);
        // Smaller when the dialog's font is missing: then the grid's last row is cut off.
        ASSERT_GE(emptyGrid.height, 13 * 32) << "grid panel " << emptyGrid.width << " x " << emptyGrid.height;
    }

    // Plays a fixture to its end and waits for the last cells.
    void play(const char* name, WPARAM command = IDM_LOADDTMF) {
        ASSERT_TRUE(user.load(fixture(name), command));
        ASSERT_TRUE(user.waitForProgressEnd()) << "position " << user.progressPosition() << " of "
                                               << user.progressRange();
        settle();
    }

    void expectMessage(const wchar_t* text) {
        std::wstring caption, shown;
        ASSERT_TRUE(user.readMessageBox(caption, shown)) << "no message box";
        EXPECT_EQ(caption, L"zerbafon");
        EXPECT_EQ(shown, text);
    }

    // The panel as it was before anything was drawn: the background under the cells.
    uint32_t panelBackground() const { return emptyGrid.at(emptyGrid.width - 1, emptyGrid.height - 1); }

    // Whether the bar's pixels change over a while: a running marquee moves.
    bool barMoves() {
        Pixels before = user.capture(IDC_PROGRESS);
        for (int i = 0; i < 10; ++i) {
            Sleep(100);
            if (user.capture(IDC_PROGRESS).values != before.values) return true;
        }
        return false;
    }

    // Whether a cell's pixels differ between two captures of the grid.
    static bool cellChanged(const Pixels& a, const Pixels& b, int cell) {
        int x0 = 45 * (cell % 20), y0 = 32 * (cell / 20);
        for (int y = y0; y < y0 + 32 && y < a.height; ++y)
            for (int x = x0; x < x0 + 45 && x < a.width; ++x)
                if (a.at(x, y) != b.at(x, y)) return true;
        return false;
    }
    // The first cell that differs between two captures of the grid; -1 if none.
    static int firstChangedCell(const Pixels& a, const Pixels& b) {
        for (int cell = 0; cell < FIRST_PAGE_CELLS; ++cell)
            if (cellChanged(a, b, cell)) return cell;
        return -1;
    }

    ProgramUser user;
    Pixels emptyGrid, emptyScope;
};

// What a process holds: its handles and threads, its private bytes and the most
// memory it ever had in use.
struct ProcessUsage {
    DWORD handles = 0;
    DWORD dialogHistoryKeys = 0;  // of the handles: keys that the platform's file dialog leaves open
    DWORD threads = 0;
    SIZE_T privateBytes = 0;
    SIZE_T peakWorkingSet = 0;
};
ProcessUsage usageOf(HANDLE process);

// Cells drawn on the first page: their last column is the page's grey.
int drawnCells(const Pixels& grid);

// Crafted files: a RIFF "WAVE" form of the given chunks (each padded to even
// length), and a "fmt " body of one channel at 8000 Hz.

// A file of size bytes, almost all of it a hole, that starts with the given bytes.
bool writeSparse(const std::wstring& path, const std::vector<uint8_t>& head, uint64_t size);

// A cell shows these energies: background, bars within a pixel, a key exactly when they make one.
void expectCell(const Pixels& grid, int cell, const Energies& energies, uint32_t grey);
