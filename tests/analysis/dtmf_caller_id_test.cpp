/*
 * Checks the parser that reads caller ID from DTMF keys, with the keys given as a string instead
 * of as sound. The helper run turns the string into timed calls of press and advance, ends with
 * finish, and gathers each message handed over on the way. The tests then compare the messages
 * with the expected ones, including those cut off before their end key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/dtmf_caller_id.h"

namespace {

// Keys 70 ms long, 70 ms apart from t = 0.5 s; a ' ' is a pause of 2 s.
std::vector<CallerIdMessage> run(const std::string& keys) {
    DtmfCallerId parser;
    std::vector<CallerIdMessage> out;
    CallerIdMessage m;
    double t = 0.5;
    for (char key : keys) {
        if (key == ' ') {
            // No key marks a pause, so advance is how the parser learns that time has passed. In
            // "A03 5C" this ends the open message, and the 5 and C after it belong to none.
            t += 2.0;
            if (parser.advance(t, m)) out.push_back(m);
            continue;
        }
        // One call hands over at most one message, so in "A03A55C" the cut message and the
        // complete one come from different presses.
        if (parser.press(key, t, t + 0.07, m)) out.push_back(m);
        t += 0.14;
    }
    // Input that stops without a C, such as "A0301", leaves a message open, and finish hands it
    // over.
    if (parser.finish(m)) out.push_back(m);
    return out;
}

// These messages have no checksum to verify: CHECKSUM_NONE marks one ended by C, CHECKSUM_BAD one
// that was cut off.
struct Expected {
    char type;
    ChecksumState checksum;
    const char* number;  // nullptr: no number
    AbsenceReason absent;
};

struct DtmfCase {
    const char* what;
    const char* keys;
    std::vector<Expected> messages;
};

TEST(DtmfCallerId, Sequences) {
    // After B or D the digits 00 and 10 are reasons for a missing number, but after A they are a
    // number. D takes other digits as a number, as 100 shows, while B37 is still reported, with
    // neither number nor reason.
    const DtmfCase cases[] = {
        {"A number", "A0301555123C", {{'A', CHECKSUM_NONE, "0301555123", ABSENCE_NONE}}},
        {"D number", "D4420C", {{'D', CHECKSUM_NONE, "4420", ABSENCE_NONE}}},
        {"B00 unavailable", "B00C", {{'B', CHECKSUM_NONE, nullptr, ABSENCE_UNAVAILABLE}}},
        {"B10 private", "B10C", {{'B', CHECKSUM_NONE, nullptr, ABSENCE_PRIVATE}}},
        {"D10 private", "D10C", {{'D', CHECKSUM_NONE, nullptr, ABSENCE_PRIVATE}}},
        {"D00 unavailable", "D00C", {{'D', CHECKSUM_NONE, nullptr, ABSENCE_UNAVAILABLE}}},
        {"D with other digits is a number", "D100C", {{'D', CHECKSUM_NONE, "100", ABSENCE_NONE}}},
        {"A10 is a number", "A10C", {{'A', CHECKSUM_NONE, "10", ABSENCE_NONE}}},
        {"B unknown code", "B37C", {{'B', CHECKSUM_NONE, nullptr, ABSENCE_NONE}}},
        // A start key followed by no digit is no message, whatever ends it.
        {"a start key and C alone", "AC", {}},
        {"a lone D (a call-waiting acknowledgement)", "D", {}},
        {"a lone D timed out", "D 1", {}},
        {"a lone B", "B", {}},
        {"a lone D before a message", "DA55C", {{'A', CHECKSUM_NONE, "55", ABSENCE_NONE}}},
        {"a lone D after a pause before a message", "D A55C", {{'A', CHECKSUM_NONE, "55", ABSENCE_NONE}}},
        {"keys before the start are not caller ID", "123C#A5C", {{'A', CHECKSUM_NONE, "5", ABSENCE_NONE}}},
        {"keys after the end neither", "A5C1234", {{'A', CHECKSUM_NONE, "5", ABSENCE_NONE}}},
        {"cut off by the end", "A0301", {{'A', CHECKSUM_BAD, "0301", ABSENCE_NONE}}},
        {"cut off by a new start", "A03A55C",
         {{'A', CHECKSUM_BAD, "03", ABSENCE_NONE}, {'A', CHECKSUM_NONE, "55", ABSENCE_NONE}}},
        {"cut off by a pause", "A03 5C", {{'A', CHECKSUM_BAD, "03", ABSENCE_NONE}}},
        {"two messages", "A111C D222C",
         {{'A', CHECKSUM_NONE, "111", ABSENCE_NONE}, {'D', CHECKSUM_NONE, "222", ABSENCE_NONE}}},
        {"star and hash kept as read", "A1*2#C", {{'A', CHECKSUM_NONE, "1*2#", ABSENCE_NONE}}},
        {"no start key", "0301555C", {}},
    };
    for (const DtmfCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CallerIdMessage> got = run(c.keys);
        // This has to stop the test on a mismatch, since the loop below indexes the expected
        // messages by the count received.
        ASSERT_EQ(got.size(), c.messages.size());
        for (size_t k = 0; k < got.size(); ++k) {
            const Expected& e = c.messages[k];
            EXPECT_EQ(got[k].standard, STANDARD_DTMF);
            EXPECT_EQ(got[k].type, e.type);
            EXPECT_EQ(got[k].checksum, e.checksum);
            EXPECT_EQ(got[k].hasNumber, e.number != nullptr);
            if (e.number) {
                EXPECT_EQ(got[k].number, e.number);
            }
            EXPECT_EQ(got[k].numberAbsent, e.absent);
            EXPECT_FALSE(got[k].hasTime || got[k].hasName);
        }
    }
}

TEST(DtmfCallerId, StartIsTheStartKeys) {
    std::vector<CallerIdMessage> got = run("12A5C");
    ASSERT_EQ(got.size(), 1u);
    // Keys 1 and 2 begin at 0.5 and 0.64 s, so A begins at 0.78 s; the stray keys before it do not
    // count.
    EXPECT_DOUBLE_EQ(got[0].start, 0.5 + 2 * 0.14);
}

// A start key and then keys without end: the number stops growing, and the message is bad.
TEST(DtmfCallerId, EndlessNumberIsCutAtItsBound) {
    std::vector<CallerIdMessage> got = run("A" + std::string(200, '7'));
    // Just the first message is checked, which leaves open what becomes of the sevens after the
    // bound.
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got[0].checksum, CHECKSUM_BAD);
    EXPECT_EQ(got[0].number.size(), DtmfCallerId::MAX_DIGITS);
}

}  // namespace
