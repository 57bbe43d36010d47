/*
 * Checks the parser of caller-ID message bytes on messages put together in memory, without any
 * audio. Most tests build a body with mdmf or bytesOf, have clipMessage frame it with type, length
 * and checksum, and pass the bytes through parse to compare the fields, the absence reasons and
 * the checksum state. Damaged input is made by altering or cutting a correctly framed message, so
 * the one change is all that can explain a different result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/caller_id_message.h"
#include "tools/clip_modulator.h"

namespace {

// The message starts out default-constructed, so a field that the parser leaves alone shows its
// default in the comparisons.
CallerIdMessage parse(const std::vector<uint8_t>& bytes) {
    CallerIdMessage message;
    parseCallerIdBytes(bytes.data(), bytes.size(), message);
    return message;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Parameters are appended in the order of the list and repeated types are kept, which the case of
// a later parameter replacing an earlier one depends on.
std::vector<uint8_t> mdmf(uint8_t type, std::initializer_list<std::pair<uint8_t, std::string>> parameters) {
    std::vector<uint8_t> body;
    for (auto& p : parameters) appendParameter(body, p.first, p.second);
    return clipMessage(type, body);
}

// A message as published in a public description of the single-data-message
// format, checksum included: the checksum arithmetic agrees with it.
TEST(CallerIdMessage, PublishedSingleDataExample) {
    // 0x04 is the type and 0x12 the length, 18: eight characters of time and ten of number. The
    // last byte, 0x51, is the checksum and is not counted in that length.
    const std::vector<uint8_t> bytes = {0x04, 0x12, 0x30, 0x39, 0x33, 0x30, 0x31, 0x32, 0x32, 0x34, 0x36,
                                        0x30, 0x39, 0x35, 0x35, 0x35, 0x31, 0x32, 0x31, 0x32, 0x51};
    CallerIdMessage m = parse(bytes);
    EXPECT_EQ(m.type, 4);
    EXPECT_EQ(m.checksum, CHECKSUM_OK);
    EXPECT_EQ(m.time, "09301224");
    EXPECT_EQ(m.number, "6095551212");
    // The 20 bytes before the checksum add up to 943, which is 175 modulo 256, and 256 - 175 = 81
    // = 0x51. The whole message therefore sums to zero modulo 256.
    EXPECT_EQ(callerIdChecksum(bytes.data(), bytes.size() - 1), 0x51);
}

// A null number or name with ABSENCE_NONE means that the message gave neither the field nor a
// usable reason; with another reason, the message itself told why the field is missing.
struct FieldsCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int type;
    const char* time;  // nullptr: absent
    const char* number;
    const char* name;
    AbsenceReason numberAbsent, nameAbsent;
};

TEST(CallerIdMessage, Fields) {
    // Single data has no parameter types: the first eight characters are the time, and the rest is
    // the number or a lone O or P as the reason. In multiple data 0x01 is the time, 0x02 the
    // number and 0x07 the name, while 0x04 and 0x08 carry the reasons for a missing number and
    // name. A reason counts only as exactly one known letter, so "PP" gives none.
    const FieldsCase cases[] = {
        {"single data, number", clipMessage(0x04, bytesOf("010203045551234")), 4, "01020304", "5551234", nullptr,
         ABSENCE_NONE, ABSENCE_NONE},
        {"single data, unavailable", clipMessage(0x04, bytesOf("12312359O")), 4, "12312359", nullptr, nullptr,
         ABSENCE_UNAVAILABLE, ABSENCE_NONE},
        {"single data, private", clipMessage(0x04, bytesOf("12312359P")), 4, "12312359", nullptr, nullptr,
         ABSENCE_PRIVATE, ABSENCE_NONE},
        {"single data, time only", clipMessage(0x04, bytesOf("12312359")), 4, "12312359", nullptr, nullptr,
         ABSENCE_NONE, ABSENCE_NONE},
        {"multiple data, every parameter",
         mdmf(0x80, {{0x01, "03240902"}, {0x02, "8005551212"}, {0x07, "JOHN DOE"}}), 128, "03240902",
         "8005551212", "JOHN DOE", ABSENCE_NONE, ABSENCE_NONE},
        {"multiple data, both absent", mdmf(0x80, {{0x01, "11111111"}, {0x04, "P"}, {0x08, "O"}}), 128, "11111111",
         nullptr, nullptr, ABSENCE_PRIVATE, ABSENCE_UNAVAILABLE},
        {"multiple data, number absent, name given", mdmf(0x80, {{0x04, "O"}, {0x07, "ANNA"}}), 128, nullptr, nullptr,
         "ANNA", ABSENCE_UNAVAILABLE, ABSENCE_NONE},
        {"unknown parameters skipped by length",
         mdmf(0x80, {{0x03, "0201234"}, {0x11, "\x01"}, {0x02, "0301"}, {0xE0, std::string(10, 'x')}, {0x07, "N"}}),
         128, nullptr, "0301", "N", ABSENCE_NONE, ABSENCE_NONE},
        {"an unknown reason letter is no reason", mdmf(0x80, {{0x04, "C"}, {0x08, "PP"}}), 128, nullptr, nullptr,
         nullptr, ABSENCE_NONE, ABSENCE_NONE},
        {"bytes outside ASCII kept as they are", mdmf(0x80, {{0x07, "J\xC3\xB6rg\x01"}}), 128, nullptr, nullptr,
         "J\xC3\xB6rg\x01", ABSENCE_NONE, ABSENCE_NONE},
        {"a later parameter replaces an earlier one", mdmf(0x80, {{0x02, "1"}, {0x02, "22"}}), 128, nullptr, "22",
         nullptr, ABSENCE_NONE, ABSENCE_NONE},
        {"message-waiting type: parameters too", mdmf(0x82, {{0x01, "01010000"}}), 130, "01010000", nullptr, nullptr,
         ABSENCE_NONE, ABSENCE_NONE},
        {"other type: no fields", clipMessage(0x06, bytesOf("0101000042")), 6, nullptr, nullptr, nullptr,
         ABSENCE_NONE, ABSENCE_NONE},
        {"empty multiple data", clipMessage(0x80, {}), 128, nullptr, nullptr, nullptr, ABSENCE_NONE, ABSENCE_NONE},
    };
    for (const FieldsCase& c : cases) {
        SCOPED_TRACE(c.what);
        CallerIdMessage m = parse(c.bytes);
        EXPECT_EQ(m.checksum, CHECKSUM_OK);
        EXPECT_EQ(m.type, c.type);
        // The flags are compared apart from the texts, since an empty string alone would not tell
        // an absent field from an empty one.
        EXPECT_EQ(m.hasTime, c.time != nullptr);
        EXPECT_EQ(m.hasNumber, c.number != nullptr);
        EXPECT_EQ(m.hasName, c.name != nullptr);
        // The guard is needed because comparing a std::string with a null pointer is undefined.
        if (c.time) {
            EXPECT_EQ(m.time, c.time);
        }
        if (c.number) {
            EXPECT_EQ(m.number, c.number);
        }
        if (c.name) {
            EXPECT_EQ(m.name, c.name);
        }
        EXPECT_EQ(m.numberAbsent, c.numberAbsent);
        EXPECT_EQ(m.nameAbsent, c.nameAbsent);
    }
}

TEST(CallerIdMessage, BadChecksumKeepsTheFieldsAsRead) {
    std::vector<uint8_t> bytes = mdmf(0x80, {{0x02, "0301555"}, {0x07, "X"}});
    for (int offset : {1, 0x80, 0xFF}) {
        std::vector<uint8_t> bad = bytes;
        // The sum wraps at 256, so 0xFF amounts to minus one; none of the offsets brings the old
        // checksum back.
        bad.back() = uint8_t(bad.back() + offset);
        CallerIdMessage m = parse(bad);
        EXPECT_EQ(m.checksum, CHECKSUM_BAD) << offset;
        EXPECT_EQ(m.number, "0301555");
        EXPECT_EQ(m.name, "X");
    }
    // A changed body byte is caught as well as a changed checksum.
    std::vector<uint8_t> changed = bytes;
    // Index 5 is the second digit of the number, after type, length, parameter type, parameter
    // length and the first digit. '3' becomes '2' and both lengths stay valid, so only the
    // checksum can reveal the change.
    changed[5] ^= 0x01;
    EXPECT_EQ(parse(changed).checksum, CHECKSUM_BAD);
}

// Cut after every byte: always bad, and each field a prefix of the whole one.
TEST(CallerIdMessage, CutShortIsBadAsFarAsItGot) {
    const std::vector<uint8_t> whole = mdmf(0x80, {{0x01, "02281530"}, {0x02, "123456789"}, {0x07, "NAME"}});
    // The lengths run from 0, an empty vector whose data() may be null, to one byte short of the
    // whole, where just the checksum is missing.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        CallerIdMessage m = parse(cut);
        EXPECT_EQ(m.checksum, CHECKSUM_BAD);
        // An empty field passes as a prefix. One longer than the original fails, because compare
        // stops at the end of the original.
        EXPECT_EQ(std::string("02281530").compare(0, m.time.size(), m.time), 0);
        EXPECT_EQ(std::string("123456789").compare(0, m.number.size(), m.number), 0);
        EXPECT_EQ(std::string("NAME").compare(0, m.name.size(), m.name), 0);
    }
    // 4 bytes are the type and length of the message and of the time parameter, 8 the time, 2 the
    // type and length of the number, and 5 its first digits.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 4 + 8 + 2 + 5);
    CallerIdMessage m = parse(cut);
    EXPECT_EQ(m.time, "02281530");
    EXPECT_EQ(m.number, "12345");
    EXPECT_FALSE(m.hasName);
}

// A parameter whose length runs past the body takes only the body, never the checksum.
TEST(CallerIdMessage, ParameterLongerThanTheBody) {
    // The parameter announces nine characters where three remain in the body. The checksum is
    // computed over that wrong length too, so it still holds.
    std::vector<uint8_t> body = {0x02, 0x09, '5', '5', '5'};
    CallerIdMessage m = parse(clipMessage(0x80, body));
    EXPECT_EQ(m.checksum, CHECKSUM_OK);
    EXPECT_EQ(m.number, "555");
}

// Bytes after the checksum do not belong to the message.
TEST(CallerIdMessage, TrailingBytesIgnored) {
    std::vector<uint8_t> bytes = mdmf(0x80, {{0x02, "42"}});
    // The right checksum here is 0x12, so a parser that took the last byte given instead of going
    // by the length byte would report it as bad.
    bytes.push_back(0x55);
    CallerIdMessage m = parse(bytes);
    EXPECT_EQ(m.checksum, CHECKSUM_OK);
    EXPECT_EQ(m.number, "42");
}

}  // namespace
