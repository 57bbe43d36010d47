// Files that a user might pick by mistake or that something else spoiled, given
// to zerbafon.exe through the real open-file dialog: each ends in a message box
// or plays, and the program goes on answering.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/window/program_fixture.h"

namespace {

// What came of pressing Open.
struct OpenOutcome {
    bool dialogStayed = false;   // the Open dialog is still there (it went into a folder, or refused)
    std::wstring dialogMessage;  // a box the Open dialog showed, dismissed
    std::wstring programMessage; // a box of the program, dismissed
    bool played = false;         // neither box: the file played to its end
};

class HostileFile : public Program {
protected:
    // Load DTMF, the path typed into the Open dialog and Open pressed; the dialog.
    HWND pressOpen(const std::wstring& path) {
        user.command(IDM_LOADDTMF);
        HWND open = user.waitForOwnedDialog(L"Open");
        EXPECT_NE(open, nullptr) << "no Open dialog";
        if (!open) return nullptr;
        SetDlgItemTextW(open, 0x47C, path.c_str());
        PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return open;
    }

    // Reads whichever box follows Open and dismisses it; cancels the dialog if it
    // stays; with neither box, waits for the file to play to its end.
    OpenOutcome outcomeOf(HWND open) {
        OpenOutcome outcome;
        settle(700);
        if (HWND box = user.waitForDialogOwnedBy(open, nullptr, 0)) {
            outcome.dialogMessage = boxText(box);
            PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
            EXPECT_TRUE(user.waitUntilGone(box));
        }
        if (IsWindow(open) && IsWindowVisible(open)) {
            outcome.dialogStayed = true;
            PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            EXPECT_TRUE(user.waitUntilGone(open));
        } else if (user.waitForOwnedDialog(L"zerbafon", 0)) {
            std::wstring caption;
            EXPECT_TRUE(user.readMessageBox(caption, outcome.programMessage));
        } else {
            outcome.played = user.waitForProgressEnd();
            EXPECT_TRUE(outcome.played) << "neither a box nor the file's end";
            settle();
        }
        return outcome;
    }

    static std::wstring boxText(HWND box) {
        wchar_t text[512] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 512);
        return text;
    }

    // The process runs on and its window answers a command.
    void expectAnswering() {
        EXPECT_EQ(WaitForSingleObject(user.processHandle(), 0), DWORD(WAIT_TIMEOUT)) << "the program has ended";
        user.command(IDM_ABOUT);
        expectMessage(L"zerbafon: DTMF+CLIP decoder");
    }

    // Plays twelve.wav (or the file at path) to its end: the grid holds its 78 cells.
    void expectPlays(const std::wstring& path = fixture("twelve.wav")) {
        ASSERT_TRUE(user.load(path));
        ASSERT_TRUE(user.waitForProgressEnd()) << "position " << user.progressPosition() << " of "
                                               << user.progressRange();
        settle();
        EXPECT_EQ(user.progressRange(), 20000);
        EXPECT_EQ(drawnCells(user.capture(IDC_GRID)), 20000 / 256);
    }
};

void trace(const std::string& what, const OpenOutcome& outcome) {
    std::printf("%s: dialog %s, dialog's box \"%ls\", program's box \"%ls\"%s\n", what.c_str(),
                outcome.dialogStayed ? "stayed" : "closed", outcome.dialogMessage.c_str(),
                outcome.programMessage.c_str(), outcome.played ? ", played" : "");
}

TEST_F(HostileFile, ADirectoryTypedAsTheFileIsNeverOpened) {
    std::wstring folder = fixture("folder.wav");
    CreateDirectoryW(folder.c_str(), nullptr);
    start();
    for (const std::wstring& path : {folder, folder + L"\\"}) {
        HWND open = pressOpen(path);
        ASSERT_NE(open, nullptr);
        OpenOutcome outcome = outcomeOf(open);
        trace("folder", outcome);
        // The dialog goes into the folder or says why not; if it ever hands the
        // folder over, the program cannot read it as a file.
        EXPECT_FALSE(outcome.played);
        if (!outcome.dialogStayed && outcome.dialogMessage.empty()) {
            EXPECT_EQ(outcome.programMessage, L"Cannot open WAV file");
        }
    }
    expectAnswering();
    expectPlays();
}

TEST_F(HostileFile, AnEmptyFileHasNoRiffChunk) {
    start();
    ASSERT_TRUE(user.load(fixture("empty.wav")));
    expectMessage(L"Cannot find RIFF chunk");
    expectPlays();
}

// A data chunk without one whole frame plays nothing: no box, no cell, an empty
// bar that is no marquee, and the file after it plays.
TEST_F(HostileFile, DataWithoutAWholeFramePlaysNothingAndTheNextFilePlays) {
    start();
    Pixels emptyBar = user.capture(IDC_PROGRESS);
    for (const char* name : {"empty_data.wav", "half_frame.wav"}) {
        SCOPED_TRACE(name);
        Pixels grid = user.capture(IDC_GRID);
        ASSERT_TRUE(user.load(fixture(name)));
        settle(500);
        EXPECT_EQ(user.waitForOwnedDialog(L"zerbafon", 0), nullptr) << "a message box";
        EXPECT_EQ(user.progressPosition(), 0);
        EXPECT_FALSE(user.progressStyle() & PBS_MARQUEE);
        EXPECT_FALSE(barMoves()) << "a marquee runs";
        EXPECT_TRUE(user.capture(IDC_PROGRESS).values == emptyBar.values) << "the bar is not empty";
        EXPECT_EQ(firstChangedCell(grid, user.capture(IDC_GRID)), -1) << "a cell was drawn";
        // The player is idle again: a file loaded now plays rather than being ignored.
        expectPlays();
    }
}

// Whatever the dialog said, if the program was handed the file it either could not
// open it or played it whole.
void expectMessageOrPlayed(const OpenOutcome& outcome) {
    if (!outcome.dialogMessage.empty() || outcome.dialogStayed || outcome.played) return;
    EXPECT_EQ(outcome.programMessage, L"Cannot open WAV file");
}

TEST_F(HostileFile, AFileDeletedAroundTheOpenGivesItsMessageOrPlays) {
    std::wstring path = fixture("deleted.wav");
    ASSERT_TRUE(CopyFileW(fixture("twelve.wav").c_str(), path.c_str(), FALSE));
    // Deleted while another program holds it: the name stays until that handle
    // closes (under Wine the program can still open it then, and plays it).
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    start();
    HWND open = pressOpen(path);
    ASSERT_NE(open, nullptr);
    OpenOutcome outcome = outcomeOf(open);
    trace("deleted while held", outcome);
    expectMessageOrPlayed(outcome);
    CloseHandle(holder);
    expectAnswering();

    // Deleted just after Open was pressed: the dialog, the program or nobody notices
    // in time. The delays cover all three under Wine.
    for (DWORD delay : {0u, 2u, 5u, 10u, 20u, 40u, 80u}) {
        ASSERT_TRUE(CopyFileW(fixture("twelve.wav").c_str(), path.c_str(), FALSE));
        open = pressOpen(path);
        ASSERT_NE(open, nullptr);
        Sleep(delay);
        bool deleted = DeleteFileW(path.c_str()) != FALSE;
        outcome = outcomeOf(open);
        trace("deleted " + std::to_string(delay) + " ms after Open" + (deleted ? "" : " (in use)"), outcome);
        expectMessageOrPlayed(outcome);
        DeleteFileW(path.c_str());
    }
    expectAnswering();
}

TEST_F(HostileFile, APathOf259CharactersPlays) {
    // The path buffer holds 260 characters: 259 and the terminator.
    std::wstring folder = fixture("long");
    CreateDirectoryW(folder.c_str(), nullptr);
    size_t rest = 259 - folder.size() - 1;
    size_t nameLength = rest > 120 ? 120 : rest;
    if (rest > nameLength) {
        folder += L"\\" + std::wstring(rest - nameLength - 1, L'd');
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    std::wstring path = folder + L"\\" + std::wstring(nameLength - 4, L'f') + L".wav";
    ASSERT_EQ(path.size(), 259u);
    ASSERT_TRUE(CopyFileW(fixture("twelve.wav").c_str(), path.c_str(), FALSE));
    start();
    expectPlays(path);
}

// RIFF and "fmt " headers whose sizes are as given; the "fmt " body is PCM of one
// 8-bit channel at 8000 Hz with the given byte rate, and a "data" chunk follows.
std::vector<uint8_t> lyingHeader(uint32_t formatSize, uint32_t byteRate) {
    return text("RIFF") + le32(0xFFFFFFF0u) + text("WAVE") +
           chunkDeclaring("fmt ", formatSize, formatBody(1, 1, 8000, byteRate, 1, 8)) + chunkDeclaring("data", 0xFFFFFF00u, {});
}

TEST_F(HostileFile, AGigabyteFileWhoseHeaderLiesIsRefusedWithoutTakingTheMemory) {
    struct Lie {
        const char* name;
        uint32_t formatSize, byteRate;
    };
    const Lie lies[] = {
        {"huge_fmt.wav", 0x70000000u, 8000},  // a format record of 1.75 GiB
        {"huge_rate.wav", 16, 0xFFFFFFF0u},   // buffers of 214 MB each
    };
    start();
    ProcessUsage before = usageOf(user.processHandle());
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.name);
        std::wstring path = fixture(lie.name);
        ASSERT_TRUE(writeSparse(path, lyingHeader(lie.formatSize, lie.byteRate), 5ull << 30));
        ASSERT_TRUE(user.load(path));
        HWND box = user.waitForOwnedDialog(L"zerbafon");
        // While the box is open, whatever the load took is still held, or was at its peak.
        ProcessUsage during = usageOf(user.processHandle());
        std::printf("%s: private bytes %lu KiB before, %lu KiB with the box open; peak in use %lu KiB, %lu KiB\n",
                    lie.name, static_cast<unsigned long>(before.privateBytes >> 10),
                    static_cast<unsigned long>(during.privateBytes >> 10),
                    static_cast<unsigned long>(before.peakWorkingSet >> 10),
                    static_cast<unsigned long>(during.peakWorkingSet >> 10));
        EXPECT_NE(box, nullptr);
        expectMessage(L"Cannot read fmt chunk");
        EXPECT_LE(during.privateBytes, before.privateBytes + (16u << 20));
        EXPECT_LE(during.peakWorkingSet, before.peakWorkingSet + (16u << 20));
        DeleteFileW(path.c_str());
    }
    expectAnswering();
}

}  // namespace
