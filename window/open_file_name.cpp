#include "window/open_file_name.h"

#include <cstring>

#include "window/main_dialog.h"

OPENFILENAMEW* initOpenFileName(OpenFileRecord& object, HWND owner, WCHAR* path, DWORD pathLength,
                                UINT filterId, DWORD flags) {
    std::memset(&object, 0, sizeof object);
    OPENFILENAMEW& record = object.record;
    record.lStructSize = sizeof(OPENFILENAMEW);
    record.hwndOwner = owner;
    record.lpstrFile = path;
    record.nMaxFile = pathLength;
    record.Flags = flags;
    // At most 62 characters and the terminator, so the second NUL that ends the list always fits.
    int length = LoadStringW(moduleHandle, filterId, object.filter, FILTER_CAPACITY - 1);
    if (length < 0) length = 0;
    object.filter[length] = 0;
    object.filter[length + 1] = 0;
    record.lpstrFilter = object.filter;
    return &record;
}
