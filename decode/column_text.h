#pragma once
// File names in the tab-separated outputs (the keys of several files, --blocks):
// a tab, line feed, carriage return or backslash in a name would break the
// columns or the lines, so each is written as \t, \n, \r or \\. Every other byte
// is kept as it is; reading the four escapes back gives the name again.
#include <string>

std::string columnText(const std::string& name);
