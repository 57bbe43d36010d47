#include "display/key_font.h"

#include <initializer_list>

#include "delivery/window_handle.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

static GpFontFamily* familyNamed(const WCHAR* name) {
    GpFontFamily* family = nullptr;
    if (!name[0] || GdipCreateFontFamilyFromName(name, nullptr, &family) != Ok) return nullptr;
    return family;
}

// GDI+ makes the family and has its regular style (it takes TrueType and OpenType only).
static bool usableFace(const WCHAR* name) {
    GpFontFamily* family = familyNamed(name);
    BOOL regular = FALSE;
    if (family) GdipIsStyleAvailable(family, FontStyleRegular, &regular);
    if (family) GdipDeleteFontFamily(family);
    return regular;
}

// The face of the main dialog's font, if there is a dialog and GDI+ can use the face.
static bool dialogFace(WCHAR (&face)[LF_FACESIZE]) {
    HFONT font = windowHandle ? HFONT(SendMessageW(windowHandle, WM_GETFONT, 0, 0)) : nullptr;
    LOGFONTW logFont = {};
    if (!font || GetObjectW(font, sizeof logFont, &logFont) != sizeof logFont) return false;
    if (!usableFace(logFont.lfFaceName)) return false;
    lstrcpynW(face, logFont.lfFaceName, LF_FACESIZE);
    return true;
}

struct FaceSearch {
    WCHAR* face;
    bool sansSerifOnly;
};

static int CALLBACK takeFace(const LOGFONTW* logFont, const TEXTMETRICW*, DWORD type, LPARAM data) {
    FaceSearch& search = *reinterpret_cast<FaceSearch*>(data);
    if (!(type & TRUETYPE_FONTTYPE) || logFont->lfFaceName[0] == L'@') return 1;  // '@': set vertically
    if (search.sansSerifOnly && (logFont->lfPitchAndFamily & 0xF0) != FF_SWISS) return 1;
    if (!usableFace(logFont->lfFaceName)) return 1;
    lstrcpynW(search.face, logFont->lfFaceName, LF_FACESIZE);
    return 0;  // found: the enumeration stops
}

// An installed TrueType face with the Latin characters (symbol fonts have none),
// a sans serif where there is one.
static bool installedFace(WCHAR (&face)[LF_FACESIZE]) {
    HDC screen = GetDC(nullptr);
    LOGFONTW wanted = {};
    wanted.lfCharSet = ANSI_CHARSET;
    for (bool sansSerifOnly : {true, false}) {
        FaceSearch search = {face, sansSerifOnly};
        if (!EnumFontFamiliesExW(screen, &wanted, takeFace, LPARAM(&search), 0)) break;  // 0: found
    }
    ReleaseDC(nullptr, screen);
    return face[0] != L'\0';
}

GpFontFamily* keyFontFamily() {
    if (GpFontFamily* arial = familyNamed(L"Arial")) return arial;
    GpFontFamily* family = nullptr;
    if (GdipGetGenericFontFamilySansSerif(&family) == Ok && family) return family;
    // The search below runs once; the face it finds is kept for every later key.
    static WCHAR fallback[LF_FACESIZE] = L"";
    if (!fallback[0] && !dialogFace(fallback)) installedFace(fallback);
    return familyNamed(fallback);
}
