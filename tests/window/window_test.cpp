// The open-file record and the message boxes, with strings of this program's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "window/main_dialog.h"
#include "window/open_file_name.h"
#include "window/progress_scale.h"
#include "window/show_message.h"

HINSTANCE moduleHandle = GetModuleHandleW(nullptr);
WCHAR caption[CAPTION_CAPACITY] = L"window test";

namespace {

enum { FORMAT_LIKE = 900, ONLY_PLACEHOLDER = 901, EIGHTY_CHARACTERS = 902, FILTER = 903 };

TEST(OpenFileName, FillsTheFullRecordAndEndsTheFilterWithTwoNuls) {
    OpenFileRecord object;
    memset(&object, 0x5A, sizeof object);  // whatever the stack held
    wchar_t path[260];
    HWND owner = HWND(0x1234);
    OPENFILENAMEW* record = initOpenFileName(object, owner, path, 260, FILTER, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    ASSERT_EQ(record, &object.record);
    EXPECT_EQ(record->lStructSize, sizeof(OPENFILENAMEW));
#ifndef _WIN64
    EXPECT_EQ(record->lStructSize, 88u);  // the full record on 32-bit Windows
#endif
    EXPECT_EQ(record->hwndOwner, owner);
    EXPECT_EQ(record->lpstrFile, path);
    EXPECT_EQ(record->nMaxFile, 260u);
    EXPECT_EQ(record->Flags, DWORD(0x1004));
    EXPECT_EQ(record->lpstrFilter, object.filter);
    // Everything else is zero: no custom filter, the first pair selected, no title, no hook.
    EXPECT_EQ(record->nFilterIndex, 0u);
    EXPECT_EQ(record->lpstrCustomFilter, nullptr);
    EXPECT_EQ(record->lpstrInitialDir, nullptr);
    EXPECT_EQ(record->lpstrTitle, nullptr);
    EXPECT_EQ(record->lpstrFileTitle, nullptr);
    EXPECT_EQ(record->lpfnHook, nullptr);
    EXPECT_EQ(record->hInstance, nullptr);
    const wchar_t expected[] = L"Waveform\0*.wav\0All files\0*\0";
    EXPECT_EQ(std::wstring(object.filter, sizeof expected / sizeof(wchar_t)),
              std::wstring(expected, sizeof expected / sizeof(wchar_t)));
}

TEST(OpenFileName, ALongFilterIsCutSoThatBothNulsFit) {
    OpenFileRecord object;
    memset(&object, 0x5A, sizeof object);
    wchar_t path[260];
    initOpenFileName(object, nullptr, path, 260, EIGHTY_CHARACTERS, 0);
    EXPECT_EQ(std::wstring(object.filter, 62), std::wstring(62, L'a'));
    EXPECT_EQ(object.filter[62], 0);
    EXPECT_EQ(object.filter[63], 0);
}

// Shows a box from this thread while another reads its text and presses OK.
template <typename Show>
std::wstring textOfBox(Show show) {
    std::wstring text;
    std::atomic<bool> done(false);
    std::thread reader([&] {
        for (int i = 0; i < 500 && !done; ++i) {
            HWND box = FindWindowW(L"#32770", caption);
            if (box) {
                wchar_t buffer[1024] = {};
                GetDlgItemTextW(box, 0xFFFF, buffer, 1024);
                text = buffer;
                PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                return;
            }
            Sleep(10);
        }
    });
    int result = show();
    done = true;
    reader.join();
    EXPECT_EQ(result, IDOK);
    return text;
}

TEST(ShowMessage, WithoutArgumentsTheTextIsShownAsItIs) {
    EXPECT_EQ(textOfBox([] { return showMessage(nullptr, FORMAT_LIKE, MB_OK); }), L"100% sure: %s%n%n");
}

TEST(ShowMessage, WithArgumentsTheTextIsAFormatAndTheResultIsCutAndTerminated) {
    EXPECT_EQ(textOfBox([] { return showMessage(nullptr, ONLY_PLACEHOLDER, MB_OK, L"short"); }), L"short");
    std::wstring longArgument(400, L'x');
    std::wstring shown = textOfBox([&] { return showMessage(nullptr, ONLY_PLACEHOLDER, MB_OK, longArgument.c_str()); });
    EXPECT_EQ(shown, std::wstring(MESSAGE_CAPACITY - 1, L'x'));
}

TEST(ShowMessage, ErrorCodesAreStringsSixteenMinusTheCode) {
    // The error strings live in the program; here only the mapping: -884 is string 900.
    EXPECT_EQ(textOfBox([] { return showError(nullptr, 16 - FORMAT_LIKE); }), L"100% sure: %s%n%n");
}

// The bar's range and steps for files of any length, in blocks of 400 frames and
// an odd last one: the position ends exactly at the range, which the bar's int holds.
TEST(ProgressScale, RunsFromEmptyToFullForAnyLength) {
    const uint64_t totals[] = {1, 20000, 20001, INT32_MAX, uint64_t(INT32_MAX) + 1, 4000000001u, 0xFFFFFFFFu};
    for (uint64_t total : totals) {
        SCOPED_TRACE(total);
        ProgressScale scale;
        scale.start(total);
        ASSERT_GT(scale.range(), 0);
        // Up to INT_MAX frames the bar counts frames themselves.
        if (total <= uint64_t(INT32_MAX)) {
            EXPECT_EQ(uint64_t(scale.range()), total);
        }
        int64_t position = 0;
        uint64_t left = total;
        while (left > 0) {
            uint64_t block = left < 400 ? left : 400;
            int32_t step = scale.step(block);
            ASSERT_GE(step, 0);
            position += step;
            left -= block;
        }
        EXPECT_EQ(position, scale.range());
    }
    // A new file starts from an empty bar, whatever came before.
    ProgressScale scale;
    scale.start(0xFFFFFFFFu);
    scale.step(12345);
    scale.start(3);
    EXPECT_EQ(scale.step(1) + scale.step(2), 3);
}

}  // namespace
