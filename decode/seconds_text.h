#pragma once
// Times in seconds, as every output writes them (the JSON of both detectors and
// of --clip, the --blocks and --clip columns): fixed six decimals, to the
// nearest microsecond, so that every sample keeps its own time at any rate up
// to 1 MHz and a column of times lines up.
#include <string>

std::string secondsText(double seconds);
