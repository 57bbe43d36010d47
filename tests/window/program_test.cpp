// zerbafon.exe driven from outside as a user would: menu commands, the real
// open-file dialog and message boxes, and the panels' pixels read back from the
// screen, with the session's sound server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/key_classifier.h"
#include "tests/window/program_fixture.h"
#include "tests/window/tone_player.h"

namespace {

TEST_F(Program, FileOfTwelveKeysFillsOneCellPerBlockAsThePipelineComputes) {
    std::vector<Energies> cells;
    ASSERT_TRUE(expectedCells(fixture("twelve.wav"), cells));
    ASSERT_EQ(cells.size(), 20000u / 256);
    start();
    play("twelve.wav");
    EXPECT_EQ(user.progressRange(), 20000);

    Pixels grid = user.capture(IDC_GRID);
    int keys = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        expectCell(grid, int(i), cells[i], FIRST_GREY);
        if (classifyKey(toToneEnergies(cells[i]))) ++keys;
    }
    EXPECT_GE(keys, 12 * 2);  // each 100 ms key fills at least two whole blocks
    // The cells after the last are untouched.
    CellReading next = readCell(grid, 0, 0, int(cells.size()) % 20, int(cells.size()) / 20, panelBackground());
    EXPECT_TRUE(next.backgroundOnly);
    EXPECT_EQ(next.glyphPixels + next.otherPixels, 0);

    std::string stranger;
    Pixels scope = user.capture(IDC_SCOPE);
    EXPECT_TRUE(onlyCornerColours(scope, 0, 0, scope.width, scope.height, panelBackground(), stranger)) << stranger;
    EXPECT_NE(scope.values, emptyScope.values) << "nothing drawn in the scope";
}

TEST_F(Program, FileOfMoreThan260BlocksWrapsToTheFirstCellInTheOtherGrey) {
    std::vector<Energies> cells;
    ASSERT_TRUE(expectedCells(fixture("long.wav"), cells));
    ASSERT_GT(cells.size(), size_t(FIRST_PAGE_CELLS));
    start();
    play("long.wav");
    Pixels grid = user.capture(IDC_GRID);
    int wrapped = int(cells.size()) - FIRST_PAGE_CELLS;
    for (int cell = 0; cell < FIRST_PAGE_CELLS; ++cell) {
        if (cell < wrapped) expectCell(grid, cell, cells[FIRST_PAGE_CELLS + cell], SECOND_GREY);
        else expectCell(grid, cell, cells[cell], FIRST_GREY);
    }
}

TEST_F(Program, LoadClipAndLoadDtmfGiveIdenticalGrids) {
    Pixels grids[2];
    const WPARAM commands[2] = {IDM_LOADDTMF, IDM_LOADCLIP};
    for (int i = 0; i < 2; ++i) {
        ProgramUser other;
        ASSERT_TRUE(other.start(PROGRAM));
        ASSERT_TRUE(other.load(fixture("twelve.wav"), commands[i]));
        ASSERT_TRUE(other.waitForProgressEnd());
        settle();
        grids[i] = other.capture(IDC_GRID);
        if (i == 1) other.screenshot(SCREENSHOTS + "/Program.LoadClip.bmp");
        other.command(IDCANCEL);
        DWORD code = 1;
        EXPECT_TRUE(other.waitForExit(code));
    }
    EXPECT_TRUE(grids[0].values == grids[1].values);
}

struct ErrorCase {
    const char* file;
    const wchar_t* text;
};

TEST_F(Program, EachFileErrorShowsItsTextCaptionedWithTheTitle) {
    const ErrorCase cases[] = {
        {"not_riff.wav", L"Cannot find RIFF chunk"},
        {"zeros_then_wave.wav", L"Cannot find RIFF chunk"},
        {"no_fmt.wav", L"Cannot find fmt chunk"},
        {"short_fmt.wav", L"Cannot read fmt chunk"},
        {"no_data.wav", L"Cannot find data chunk"},
        {"adpcm.wav", L"Unsupported sample format"},
    };
    start();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(user.load(fixture(c.file)));
        expectMessage(c.text);
    }
    // A file held open by another program without sharing cannot be opened.
    HANDLE lock = CreateFileW(fixture("locked.wav").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(user.load(fixture("locked.wav")));
    expectMessage(L"Cannot open WAV file");
    CloseHandle(lock);
    // After all that, a good file plays.
    play("locked.wav");
}

TEST_F(Program, CaptionShowsTheIconAndAboutShowsTheProgramsPurpose) {
    start();
    // The class icon shows in the caption: the keypad's dark green display and its red key.
    Pixels window = user.capture(0);
    bool display = false, key = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            display |= window.at(x, y) == 0x008000;
            key |= window.at(x, y) == 0xFF0000;
        }
    EXPECT_TRUE(display && key) << "no keypad icon in the caption";
    user.command(IDM_ABOUT);
    expectMessage(L"zerbafon: DTMF+CLIP decoder");
}

TEST_F(Program, CancellingTheFileDialogChangesNothing) {
    std::vector<Energies> cells;
    ASSERT_TRUE(expectedCells(fixture("twelve.wav"), cells));
    start();
    play("twelve.wav");
    Pixels before = user.capture(IDC_GRID);
    ASSERT_TRUE(user.loadAndCancel());
    settle(200);
    Pixels after = user.capture(IDC_GRID);
    EXPECT_EQ(firstChangedCell(before, after), -1);
    // A recording goes on from where the file ended.
    user.command(IDM_RECORD);
    Sleep(700);
    user.command(IDM_STOPRECORD);
    settle();
    EXPECT_EQ(firstChangedCell(before, user.capture(IDC_GRID)), int(cells.size()));
}

TEST_F(Program, AFailedLoadStillRestartsTheGridAtItsFirstCell) {
    start();
    play("noise.wav");
    Pixels before = user.capture(IDC_GRID);
    ASSERT_TRUE(user.load(fixture("not_riff.wav")));
    expectMessage(L"Cannot find RIFF chunk");
    settle(200);
    EXPECT_EQ(firstChangedCell(before, user.capture(IDC_GRID)), -1);
    user.command(IDM_RECORD);
    Sleep(700);
    user.command(IDM_STOPRECORD);
    settle();
    EXPECT_EQ(firstChangedCell(before, user.capture(IDC_GRID)), 0);
}

// The key that a cell's bars show: its longest low-group and high-group bars.
char keyOfBars(const CellReading& cell) {
    int low = 0, high = 4;
    for (int j = 0; j < 4; ++j)
        if (cell.barLength[j] > cell.barLength[low]) low = j;
    for (int j = 4; j < 7; ++j)
        if (cell.barLength[j] > cell.barLength[high]) high = j;
    return "123456789*0#"[low * 3 + (high - 4)];
}

// The keys of the drawn cells that carry a glyph, in grid order, each key once
// until another follows. Recorded tones go through the sound server, whose
// occasional 20 ms dropout can leave a keyless cell inside one press, so the
// tests play sequences without a key twice in a row.
std::string keysInGrid(const Pixels& grid, int cells, uint32_t grey) {
    std::string keys;
    for (int cell = 0; cell < cells; ++cell) {
        CellReading reading = readCell(grid, 0, 0, cell % 20, cell / 20, grey);
        bool hasKey = reading.backgroundOnly && reading.glyphPixels + reading.otherPixels > 10;
        if (!hasKey) continue;
        char key = keyOfBars(reading);
        if (keys.empty() || keys.back() != key) keys += key;
    }
    return keys;
}

TEST_F(Program, RecordedTonesAppearAsKeysWhileTheMarqueeRuns) {
    start();
    user.command(IDM_RECORD);
    settle(300);
    EXPECT_TRUE(user.progressStyle() & PBS_MARQUEE);
    EXPECT_TRUE(barMoves()) << "the marquee does not run";
    ASSERT_TRUE(playKeys("159#", 300, 200));
    settle(300);
    EXPECT_TRUE(barMoves()) << "the marquee stopped by itself";
    EXPECT_EQ(keysInGrid(user.capture(IDC_GRID), FIRST_PAGE_CELLS, FIRST_GREY), "159#");

    user.command(IDM_STOPRECORD);
    settle();
    EXPECT_FALSE(barMoves()) << "the marquee still runs";
    Pixels stopped = user.capture(IDC_GRID);
    Sleep(500);
    EXPECT_EQ(firstChangedCell(stopped, user.capture(IDC_GRID)), -1) << "cells still arrive";
}

TEST_F(Program, BlocksGoOnBeingDecodedWhileAMessageBoxIsOpen) {
    start();
    user.command(IDM_RECORD);
    settle(300);
    user.command(IDM_ABOUT);
    ASSERT_NE(user.waitForOwnedDialog(L"zerbafon"), nullptr);
    ASSERT_TRUE(playKeys("2580", 300, 200));
    settle(300);
    expectMessage(L"zerbafon: DTMF+CLIP decoder");
    settle(200);
    EXPECT_EQ(keysInGrid(user.capture(IDC_GRID), FIRST_PAGE_CELLS, FIRST_GREY), "2580");
    user.command(IDM_STOPRECORD);
}

// Whatever makes the panels paint again, they show what was drawn, pixel for pixel.
TEST_F(Program, PanelsShowTheirDrawingAgainAfterMinimisingCoveringOrRepainting) {
    start();
    play("noise.wav");
    Pixels grid = user.capture(IDC_GRID);
    Pixels scope = user.capture(IDC_SCOPE);
    ASSERT_NE(grid.values, emptyGrid.values);
    ASSERT_NE(scope.values, emptyScope.values);
    const char* ways[] = {"minimised and restored", "covered by the About box", "repainted"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        if (way == ways[0]) {
            ASSERT_TRUE(user.minimiseAndRestore());
        } else if (way == ways[1]) {
            user.command(IDM_ABOUT);
            expectMessage(L"zerbafon: DTMF+CLIP decoder");
        } else {
            user.repaint(IDC_GRID);
            user.repaint(IDC_SCOPE);
        }
        settle(300);
        EXPECT_EQ(firstChangedCell(grid, user.capture(IDC_GRID)), -1);
        EXPECT_TRUE(user.capture(IDC_SCOPE).values == scope.values) << "the waveform changed";
    }
}

// The source started last decides what the bar shows: after a recording's
// marquee, a file's progress runs from empty to full as it does in a fresh program.
TEST_F(Program, AFileAfterARecordingShowsItsProgressAgain) {
    start();
    play("twelve.wav");
    Pixels full = user.capture(IDC_PROGRESS);
    user.command(IDM_RECORD);
    Sleep(1000);
    user.command(IDM_STOPRECORD);
    settle();
    ASSERT_TRUE(user.load(fixture("twelve.wav")));
    settle(300);
    EXPECT_FALSE(user.progressStyle() & PBS_MARQUEE);
    EXPECT_LT(user.progressPosition(), user.progressRange());
    ASSERT_TRUE(user.waitForProgressEnd());
    settle();
    EXPECT_EQ(user.progressRange(), 20000);
    EXPECT_EQ(user.progressPosition(), 20000);
    EXPECT_TRUE(user.capture(IDC_PROGRESS).values == full.values) << "the bar does not show the file's end";
}

std::vector<uint8_t> readBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    bytes.resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr)) got = 0;
    bytes.resize(got);
    CloseHandle(file);
    return bytes;
}

void put32At(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Files of 2 GiB and more, sparse: a second of keys, then a hole. They open
// and play as the keys alone do, and the bar counts them within its int range:
// nearly 4 GiB of 8-bit mono holds more frames than an int.
TEST_F(Program, FilesBeyondTwoGigabytesPlayFromTheirFirstCells) {
    std::vector<Energies> cells;
    ASSERT_TRUE(expectedCells(fixture("keys.wav"), cells));
    std::vector<uint8_t> keys = readBytes(fixture("keys.wav"));
    ASSERT_GT(keys.size(), 44u);
    struct Size {
        const char* name;
        uint64_t bytes;
    };
    const Size sizes[] = {{"2.5 GiB", 5ull << 29}, {"3.9 GiB", 0xF9000000ull}};
    std::wstring path = fixture("large.wav");
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        uint32_t frames = uint32_t(size.bytes - 44);  // a byte a frame
        std::vector<uint8_t> head = keys;
        put32At(head, 4, uint32_t(size.bytes - 8));
        put32At(head, 40, frames);
        ASSERT_TRUE(writeSparse(path, head, size.bytes));
        ProgramUser other;
        ASSERT_TRUE(other.start(PROGRAM));
        ASSERT_TRUE(other.load(path));
        EXPECT_EQ(other.waitForOwnedDialog(L"zerbafon", 1000), nullptr) << "a message box";
        DWORD started = GetTickCount();
        while (drawnCells(other.capture(IDC_GRID)) < int(cells.size()) && GetTickCount() - started < 10000) Sleep(100);
        Pixels grid = other.capture(IDC_GRID);
        for (size_t i = 0; i < cells.size(); ++i) expectCell(grid, int(i), cells[i], FIRST_GREY);
        EXPECT_EQ(uint32_t(other.progressRange()), frames > uint32_t(INT32_MAX) ? frames >> 1 : frames);
        int early = other.progressPosition();
        Sleep(300);
        EXPECT_GT(other.progressPosition(), early) << "the bar does not move";
        other.screenshot(SCREENSHOTS + "/Program.Large " + size.name + ".bmp");
        other.command(IDCANCEL);
        DWORD code = 1;
        EXPECT_TRUE(other.waitForExit(code));
        EXPECT_TRUE(DeleteFileW(path.c_str()));
    }
}

TEST_F(Program, ARecordingAndAFileAtTheSameTimeBothReachTheGrid) {
    std::vector<Energies> cells;
    ASSERT_TRUE(expectedCells(fixture("twelve.wav"), cells));
    start();
    user.command(IDM_RECORD);
    settle(300);
    ASSERT_TRUE(user.load(fixture("twelve.wav")));
    DWORD started = GetTickCount();
    Sleep(3500);  // the file lasts 2.5 s
    user.command(IDM_STOPRECORD);
    DWORD elapsed = GetTickCount() - started;
    // Under Wine the i686 build draws more slowly than two sources deliver, so
    // the blocks wait in the window's queue: count once the grid has caught up.
    int drawn = drawnCells(user.capture(IDC_GRID));
    for (DWORD waited = 0; waited < 30000; waited += 500) {
        settle(500);
        int now = drawnCells(user.capture(IDC_GRID));
        if (now == drawn) break;
        drawn = now;
    }
    // The bar fills early, since recorded blocks advance it too.
    EXPECT_GE(user.progressPosition(), user.progressRange());
    // The file's cells and about 31 recorded cells a second.
    EXPECT_GT(drawn, int(cells.size()) + int(elapsed / 1000 * 31 / 2));
}

struct EndCase {
    const char* how;
    UINT message;
    WPARAM wParam;
};

class ProgramEnd : public Program, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEnd, EndsTheProcessWithExitCodeZero) {
    start();
    const EndCase& c = GetParam();
    user.post(c.message, c.wParam, 0);
    DWORD code = 99;
    ASSERT_TRUE(user.waitForExit(code)) << c.how;
    EXPECT_EQ(code, 0u) << c.how;
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnd,
                         ::testing::Values(EndCase{"File Exit", WM_COMMAND, IDCANCEL},
                                           EndCase{"Esc", WM_KEYDOWN, VK_ESCAPE},
                                           EndCase{"Enter", WM_KEYDOWN, VK_RETURN},
                                           EndCase{"close box", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             std::string name = info.param.how;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });
}  // namespace
