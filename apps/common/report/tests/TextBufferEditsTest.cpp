/*
 * Checks two edits made in place on a text of limited capacity: replacing line breaks and
 * inserting a text at a position. Both keep the result to one character less than the capacity,
 * cutting off the end when the text grows too long. Tables cover the single edits, and the last
 * test chains them on a nearly full buffer.
 */
#include "report/TextBufferEdits.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::appkit {
namespace textbuffereditstest {

// Counts the terminator, so at most 1023 characters of text fit.
constexpr std::size_t kConsoleCapacity = 1024;

struct BreakCase {
    const char* name;
    std::string input;
    std::string want;
    std::size_t capacity = kConsoleCapacity;
};

TEST(TextBufferEditsTest, ReplaceLineBreaksCountsEachPairOnce) {
    // Any two neighbouring break characters count as one break, so "\r\n\r" is a pair and a single
    // and gives two marks. The case with a zero passes its length, as a plain literal would end
    // there; the zero and what follows are dropped. With capacity 4, "a|b|c" is cut to "a|b".
    const BreakCase cases[] = {
        {"crlf", "a\r\nb", "a|b"},
        {"lfcr", "a\n\rb", "a|b"},
        {"crcr", "a\r\rb", "a|b"},
        {"lflf", "a\n\nb", "a|b"},
        {"singleCr", "a\rb", "a|b"},
        {"singleLf", "a\nb", "a|b"},
        {"threeBreaksAreTwo", "a\r\n\rb", "a||b"},
        {"crlfcrlfIsTwo", "a\r\n\r\nb", "a||b"},
        {"breakAtTheEnds", "\r\na\n", "|a|"},
        {"noBreak", "plain", "plain"},
        {"empty", "", ""},
        {"stopsAtTheZero", std::string("a\nb\0\nc", 6), "a|b"},
        {"keepsRoomForTheTerminator", "ab\ncd", "a", 2},
        {"growthStaysWithinCapacity", "a\nb\nc", "a|b", 4},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer = c.input;
        ReplaceLineBreaks(buffer, c.capacity, "|");
        EXPECT_EQ(buffer, c.want);
    }
}

struct InsertCase {
    const char* name;
    std::string input;
    std::size_t position;
    std::string want;
    std::size_t capacity = kConsoleCapacity;
};

TEST(TextBufferEditsTest, InsertTextAtGoesBeforeTheCharacterOrNowhere) {
    // The position must lie on an existing character; the end of the text does not count. With
    // capacity 5, "<>abcd" keeps four characters, "<>ab".
    const InsertCase cases[] = {
        {"atTheStart", "abc", 0, "<>abc"},
        {"inTheMiddle", "abc", 1, "a<>bc"},
        {"beforeTheLast", "abc", 2, "ab<>c"},
        {"atTheEndInsertsNothing", "abc", 3, "abc"},
        {"pastTheEndInsertsNothing", "abc", 10, "abc"},
        {"emptyInsertsNothing", "", 0, ""},
        {"cutToCapacity", "abcd", 0, "<>ab", 5},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer = c.input;
        InsertTextAt(buffer, c.capacity, c.position, "<>");
        EXPECT_EQ(buffer, c.want);
    }
}

// The reports indent every line of the console text: a text near the buffer's size that would
// grow past it stays within 1023 characters.
TEST(TextBufferEditsTest, AnOptionTextThatWouldGrowPastTheBufferStaysWithinIt) {
    std::string buffer;
    // Stops at 1020 characters, which is 340 lines of three. The two inserted characters below
    // then still fit, so only the replacement overflows.
    while (buffer.size() + 3 < kConsoleCapacity - 1) {
        buffer += "ab\n";
    }
    const std::size_t lines = buffer.size() / 3;
    InsertTextAt(buffer, kConsoleCapacity, 0, "\r\n");
    ReplaceLineBreaks(buffer, kConsoleCapacity, "\\par      ");
    // The break inserted at the front turns into the first indent, ahead of the first line.
    std::string want = "\\par      ";
    for (std::size_t i = 0; i < lines; ++i) {
        want += "ab\\par      ";
    }
    ASSERT_GT(want.size(), kConsoleCapacity - 1) << "the edit must grow the text past the buffer";
    // The expected text is built in full and then cut, so the edit must drop only the end and keep
    // everything before it exact.
    want.resize(kConsoleCapacity - 1);
    EXPECT_EQ(buffer, want);
}

}  // namespace textbuffereditstest
}  // namespace kv::appkit
