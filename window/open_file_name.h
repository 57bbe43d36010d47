#pragma once
// The open-file record together with the filter list it points to.
#include <windows.h>
#include <commdlg.h>

enum { FILTER_CAPACITY = 64 };

struct OpenFileRecord {
    OPENFILENAMEW record;
    WCHAR filter[FILTER_CAPACITY];  // pairs separated by NULs, ended by two NULs
};

// Clears the object, fills the record's size, owner, path buffer and flags, loads
// string filterId as its filter and returns the record. All other fields stay zero,
// so the first filter pair is selected.
OPENFILENAMEW* initOpenFileName(OpenFileRecord& object, HWND owner, WCHAR* path, DWORD pathLength,
                                UINT filterId, DWORD flags);
