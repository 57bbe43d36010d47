// The resources inside the built zerbafon.exe, read the way the platform reads them.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "tools/driver/program_user.h"

namespace {

const WORD ENGLISH_US = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const WORD NEUTRAL = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
// The resource types' numbers (RT_MENU and the like, without the character set).
enum : WORD { TYPE_MENU = 4, TYPE_DIALOG = 5, TYPE_STRING = 6, TYPE_GROUP_ICON = 14, TYPE_VERSION = 16, TYPE_MANIFEST = 24 };

class Resources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module = LoadLibraryExW(windowsPath(ZERBAFON_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() { FreeLibrary(module); }
    void SetUp() override { ASSERT_NE(module, nullptr); }

    // The bytes of a resource in one language; empty if it is not there.
    static std::vector<uint8_t> bytes(WORD type, WORD name, WORD language) {
        HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name), language);
        if (!found) return {};
        const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        return std::vector<uint8_t>(data, data + SizeofResource(module, found));
    }
    static HMODULE module;
};
HMODULE Resources::module;

// Reads a dialog template's fields in order.
class TemplateReader {
public:
    explicit TemplateReader(const std::vector<uint8_t>& b) : b(b) {}
    DWORD dword() { DWORD v; memcpy(&v, &b[at], 4); at += 4; return v; }
    WORD word() { WORD v; memcpy(&v, &b[at], 2); at += 2; return v; }
    short coordinate() { return short(word()); }
    // A name or an ordinal (0xFFFF then the number, shown as "#n").
    std::wstring nameOrOrdinal() {
        WORD first = word();
        if (first == 0xFFFF) return L"#" + std::to_wstring(word());
        std::wstring s;
        for (WORD c = first; c; c = word()) s += wchar_t(c);
        return s;
    }
    void alignToDword() { at = (at + 3) & ~size_t(3); }

private:
    const std::vector<uint8_t>& b;
    size_t at = 0;
};

struct ControlTemplate {
    WORD id;
    std::wstring className;
    DWORD style;
    short x, y, cx, cy;
};

// Class names compare without case; the predefined button class may also be stored as ordinal 0x80.
std::wstring lowerClassName(std::wstring name) {
    if (name == L"#128") return L"button";
    for (wchar_t& c : name) c = wchar_t(towlower(c));
    return name;
}

TEST_F(Resources, DialogOneHasItsStyleGeometryCaptionFontMenuAndThreeControls) {
    std::vector<uint8_t> dialog = bytes(TYPE_DIALOG, 1, ENGLISH_US);
    ASSERT_FALSE(dialog.empty());
    TemplateReader r(dialog);
    EXPECT_EQ(r.dword(), 0x00C80850u);
    EXPECT_EQ(r.dword(), 0u);  // extended style
    WORD count = r.word();
    EXPECT_EQ(r.coordinate(), 0);
    EXPECT_EQ(r.coordinate(), 0);
    EXPECT_EQ(r.coordinate(), 600);
    EXPECT_EQ(r.coordinate(), 434);
    EXPECT_EQ(r.nameOrOrdinal(), L"#1");  // menu
    EXPECT_EQ(r.nameOrOrdinal(), L"");    // the dialog class
    EXPECT_EQ(r.nameOrOrdinal(), L"zerbafon");
    EXPECT_EQ(r.word(), 8);
    EXPECT_EQ(r.nameOrOrdinal(), L"Helv");
    ASSERT_EQ(count, 3);

    const DWORD panel = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_OWNERDRAW;
    const ControlTemplate expected[3] = {
        {10, L"button", panel, 2, 2, 596, 154},
        {11, L"button", panel, 2, 160, 596, 256},
        {12, L"msctls_progress32", WS_CHILD | WS_VISIBLE | WS_GROUP | PBS_SMOOTH, 2, 422, 596, 12},
    };
    for (const ControlTemplate& e : expected) {
        r.alignToDword();
        DWORD style = r.dword();
        r.dword();
        short x = r.coordinate(), y = r.coordinate(), cx = r.coordinate(), cy = r.coordinate();
        WORD id = r.word();
        std::wstring className = lowerClassName(r.nameOrOrdinal());
        r.nameOrOrdinal();  // text
        r.word();           // creation data
        EXPECT_EQ(id, e.id);
        EXPECT_EQ(className, e.className) << e.id;
        EXPECT_EQ(style, e.style) << e.id;
        EXPECT_EQ(x, e.x) << e.id;
        EXPECT_EQ(y, e.y) << e.id;
        EXPECT_EQ(cx, e.cx) << e.id;
        EXPECT_EQ(cy, e.cy) << e.id;
    }
}

TEST_F(Resources, MenuOneHasTheFilePopupWithItsItemsInOrder) {
    std::vector<uint8_t> menu = bytes(TYPE_MENU, 1, ENGLISH_US);
    ASSERT_FALSE(menu.empty());
    HMENU bar = LoadMenuIndirectW(menu.data());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    wchar_t text[64];
    GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&File");
    HMENU file = GetSubMenu(bar, 0);
    struct Item {
        UINT id;
        const wchar_t* text;
    };
    const Item items[] = {{45, L"&Load DTMF"}, {46, L"Load &CLIP"}, {47, L"&Recording"}, {48, L"&Stop recording"},
                          {0, nullptr},        {16, L"&About..."},  {2, L"&Exit"}};
    ASSERT_EQ(GetMenuItemCount(file), 7);
    for (int i = 0; i < 7; ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID;
        GetMenuItemInfoW(file, UINT(i), TRUE, &info);
        if (!items[i].text) {
            EXPECT_TRUE(info.fType & MFT_SEPARATOR) << i;
            continue;
        }
        EXPECT_EQ(info.wID, items[i].id) << i;
        GetMenuStringW(file, UINT(i), text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, items[i].text) << i;
    }
    DestroyMenu(bar);
}

TEST_F(Resources, StringTableHoldsTheTextsAndTheFilterPairs) {
    const std::pair<UINT, const wchar_t*> strings[] = {
        {16, L"zerbafon: DTMF+CLIP decoder"}, {17, L"Cannot open WAV file"},    {18, L"Cannot find RIFF chunk"},
        {19, L"Cannot find fmt chunk"},       {20, L"Cannot read fmt chunk"},   {21, L"Cannot find data chunk"},
        {22, L"Cannot open waveout device"},  {23, L"Cannot open wavein device"}, {24, L"Unsupported sample format"},
    };
    for (const auto& s : strings) {
        wchar_t text[256] = {};
        LoadStringW(module, s.first, text, 256);
        EXPECT_STREQ(text, s.second) << s.first;
    }
    const wchar_t* filter = nullptr;
    int length = LoadStringW(module, 45, reinterpret_cast<LPWSTR>(&filter), 0);
    ASSERT_NE(filter, nullptr);
    const wchar_t expected[] = L"Waveform\0*.wav\0All files\0*";
    EXPECT_EQ(std::wstring(filter, size_t(length)), std::wstring(expected, sizeof expected / sizeof(wchar_t) - 1));
    // The strings are U.S. English: their block (16 strings each) is found in that language.
    EXPECT_FALSE(bytes(TYPE_STRING, 16 / 16 + 1, ENGLISH_US).empty());
    EXPECT_FALSE(bytes(TYPE_STRING, 45 / 16 + 1, ENGLISH_US).empty());
}

TEST_F(Resources, IconOneIs32By32In16Colours) {
    std::vector<uint8_t> group = bytes(TYPE_GROUP_ICON, 1, NEUTRAL);
    ASSERT_GE(group.size(), 6u + 14u);
    EXPECT_EQ(group[4], 1);  // one image
    EXPECT_EQ(group[6], 32);
    EXPECT_EQ(group[7], 32);
    EXPECT_EQ(group[8], 16);  // colours
    WORD bits;
    memcpy(&bits, &group[12], 2);
    EXPECT_EQ(bits, 4);
}

TEST_F(Resources, VersionBlockHoldsTheFixedVersionsAndTheStrings) {
    EXPECT_FALSE(bytes(TYPE_VERSION, 1, NEUTRAL).empty());
    std::wstring path = windowsPath(ZERBAFON_EXE);
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, (2020u << 16) | 401u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, (2020u << 16) | 331u);
    EXPECT_EQ(fixed->dwFileOS, DWORD(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"FileVersion", L"1.0 (4/20)"},
        {L"InternalName", L"zerbafon"},
        {L"OriginalFilename", L"zerbafon.exe"},
        {L"ProductName", L"zerbafon"},
    };
    for (const auto& s : strings) {
        wchar_t* value = nullptr;
        std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + s.first;
        ASSERT_TRUE(VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) << key;
        EXPECT_STREQ(value, s.second);
    }
    wchar_t* description = nullptr;
    EXPECT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
}

TEST_F(Resources, ManifestDeclaresOnlyCommonControlsSix) {
    std::vector<uint8_t> manifest = bytes(TYPE_MANIFEST, 1, NEUTRAL);
    ASSERT_FALSE(manifest.empty());
    std::string text(manifest.begin(), manifest.end());
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
    size_t dependencies = 0;
    for (size_t at = text.find("<dependency>"); at != std::string::npos; at = text.find("<dependency>", at + 1))
        ++dependencies;
    EXPECT_EQ(dependencies, 1u);
    for (const char* absent : {"trustInfo", "requestedExecutionLevel", "dpiAware", "dpiAwareness"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

}  // namespace
