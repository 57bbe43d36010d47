#pragma once
// File names in the column outputs (the keys of several files, --blocks, --clip):
// a name is written as it is, backslashes and all (a Windows path pastes back),
// unless it holds a control character (U+0000 to U+001F, U+007F, or U+0080 to
// U+009F in UTF-8), which would break the columns or the lines or reach the
// terminal, or begins with a double quote, which would read as quoting. Such a
// name is written in double quotes with C escapes, as `ls --quoting-style=c`
// and git write them: \" \\ \a \b \t \n \v \f \r, every other control byte as
// three octal digits (\001, \177, \302\233). Every other byte is kept as it is.
#include <string>

std::string columnText(const std::string& name);
