#pragma once
// File paths as the platform spells them: wide characters on Windows (the open-file
// dialog writes them), bytes elsewhere.
#ifdef _WIN32
typedef wchar_t PathChar;
#else
typedef char PathChar;
#endif

enum { PATH_CAPACITY = 260 };  // characters, the terminator included
