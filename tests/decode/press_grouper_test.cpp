#include "library/press_grouper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One character per block, '-' for a block without a key; presses as "key@first+count".
std::vector<std::string> group(const std::string& blocks) {
    PressGrouper grouper;
    std::vector<std::string> presses;
    Press press;
    auto record = [&] {
        presses.push_back(std::string(1, press.key) + "@" + std::to_string(press.firstBlock) + "+" +
                          std::to_string(press.blockCount));
    };
    for (char c : blocks)
        if (grouper.add(c == '-' ? 0 : c, press)) record();
    if (grouper.finish(press)) record();
    return presses;
}

struct Case {
    const char* blocks;
    std::vector<std::string> presses;
};

TEST(PressGrouper, GroupsRunsOfTheSameKey) {
    const Case cases[] = {
        {"", {}},
        {"---", {}},
        {"5", {"5@0+1"}},
        {"--555--", {"5@2+3"}},
        {"55-55", {"5@0+2", "5@3+2"}},       // a block without a key ends a press
        {"5566", {"5@0+2", "6@2+2"}},        // so does another key
        {"1-2-3", {"1@0+1", "2@2+1", "3@4+1"}},
        {"##**#", {"#@0+2", "*@2+2", "#@4+1"}},
        {"---0000", {"0@3+4"}},              // a press running at the end still counts
    };
    for (const Case& c : cases) EXPECT_EQ(group(c.blocks), c.presses) << "blocks \"" << c.blocks << "\"";
}

}  // namespace
