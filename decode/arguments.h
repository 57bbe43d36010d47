#pragma once
// Command-line arguments as text the option parser can read, and back to paths.
//
// Elsewhere an argument's bytes are its text, unchanged. On Windows the wide
// arguments become WTF-8 (UTF-8 that also carries unpaired surrogates), so that
// a path comes back from the parser exactly as the file system spells it.
#include <string>
#include <vector>

#include "audio/path.h"

typedef std::basic_string<PathChar> PathString;

// Arguments 1 to argc - 1 as text.
std::vector<std::string> argumentTexts(int argc, PathChar** argv);
// The path an argument's text names.
PathString platformPath(const std::string& text);
