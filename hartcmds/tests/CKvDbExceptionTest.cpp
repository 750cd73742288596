/*
 * Exercises the exception classes through their common base: error code, printf-style message,
 * reported flag, copying and throwing by value. A typical test builds an object with a code, fills
 * the text with Format and reads it back through the getters. Construction and formatting are
 * separate steps, so an object given only a code has an empty message. The later tests cover
 * fields that the derived classes add, and RaiseLogged, which throws the exception it is handed.
 */
#include "kv/hartcmds/support/CKvDbException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/CKvWlqException.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/support/RaiseLogged.h"

namespace {

TEST(CKvDbExceptionTest, ConstructorsSetCodeAndLeaveMessageEmpty) {
    struct Case {
        const char* name;
        // Held by value, so each derived object in the table is sliced to its base part. The loop
        // therefore checks just what the base constructor stored.
        CKvDbException error;
        int code;
    };
    // The second Wlq argument is a system error. It must show up neither in the code, which stays
    // 10201, nor in the message, which stays empty.
    const Case cases[] = {
        {"Default", CKvDbException(), 0},         {"Base", CKvDbException(10001), 10001},
        {"Hart", CKvHartException(10024), 10024}, {"Xml", CKvXmlException(10101), 10101},
        {"RspOvr", CKvHartRspOvrException(), 0},  {"Wlq", CKvWlqException(10201, ENOENT), 10201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.GetErrorCode(), c.code);
        EXPECT_EQ(c.error.GetErrorMessage(), "");
        EXPECT_FALSE(c.error.IsReported());
    }
}

TEST(CKvDbExceptionTest, FormatFillsTheMessageFromEveryKindOfArgument) {
    struct Case {
        const char* name;
        std::string message;
    };
    CKvHartException wrongCount(10001);
    wrongCount.Format(
        "H_ARRAY Variable %s contains the wrong number of values.\nExpected %d, "
        "but contains %d",
        "Trim", 3, 2);
    CKvHartException badOperator(10003);
    badOperator.Format("Illegal operator '%c' found in the expression \"%s\" for variable %s", '#',
                       "a#b", "Calc");
    CKvXmlException corrupt(10101);
    // %x takes an unsigned int and prints no 0x prefix, so 0x80004005u comes out as 80004005.
    corrupt.Format("File %s is corrupt.  (hresult=%x\nYou may have to reinstall the application",
                   "Kv2601.kvx", 0x80004005u);
    const Case cases[] = {
        {"Strings and numbers",
         "H_ARRAY Variable Trim contains the wrong number of values.\nExpected 3, but contains 2"},
        {"Character and quotes",
         "Illegal operator '#' found in the expression \"a#b\" for variable Calc"},
        {"Hexadecimal",
         "File Kv2601.kvx is corrupt.  (hresult=80004005\nYou may have to reinstall the "
         "application"},
    };
    // Pointers avoid slicing here. The order must match the table above, because index i pairs an
    // exception with its expected text.
    const CKvDbException* errors[] = {&wrongCount, &badOperator, &corrupt};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(errors[i]->GetErrorMessage(), cases[i].message);
    }
}

TEST(CKvDbExceptionTest, FormattingConstructorAsTheApplicationsUseIt) {
    // This constructor stores code and text in one step, so no Format call is needed.
    const CKvDbException error(10001, "Missing the command file");
    EXPECT_EQ(error.GetErrorCode(), 10001);
    EXPECT_EQ(error.GetErrorMessage(), "Missing the command file");
    EXPECT_FALSE(error.IsReported());
}

TEST(CKvDbExceptionTest, MessagesAreCutAt4095Characters) {
    struct Case {
        const char* name;
        std::size_t nameLength;  // the message is "Could not find file " (20) + the name
        std::size_t messageLength;
    };
    // The limit applies to the finished message, not to the argument. 20 + 4075 = 4095 still fits
    // whole, while 20 + 4076 = 4096 loses its last character.
    const Case cases[] = {
        {"ShortName", 5, 25},
        {"ExactlyTheLimit", 4075, 4095},
        {"OneOver", 4076, 4095},
        {"OutsideTextFarOver", 20000, 4095},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name(c.nameLength, 'n');
        CKvXmlException error(10101);
        error.Format("Could not find file %s", name.c_str());
        const std::string full = "Could not find file " + name;
        // Comparing with the head of the full text shows that the cut drops characters from the
        // end and adds no marker of its own.
        EXPECT_EQ(error.GetErrorMessage(), full.substr(0, c.messageLength));
    }
}

TEST(CKvDbExceptionTest, FormatMayQuoteTheFormerMessage) {
    CKvHartException error(10006);
    error.Format("inner %d", 1);
    // The argument is the object's own present text, so Format must finish expanding its arguments
    // before it overwrites the message.
    error.Format("outer: %s", error.GetErrorMessage().c_str());
    EXPECT_EQ(error.GetErrorMessage(), "outer: inner 1");
}

TEST(CKvDbExceptionTest, ThrownByValueAndCaughtAsTheBase) {
    CKvXmlException thrown(10108);
    thrown.Format("Duplicate variable name \"%s\"", "PV");
    thrown.SetFileName("Kv2601.xml");
    try {
        // The throw copies the object with its static type, CKvXmlException, and the handler takes
        // a reference. Nothing is sliced, so the cast below succeeds and the file name is still
        // there.
        throw thrown;
    } catch (const CKvDbException& caught) {
        EXPECT_EQ(caught.GetErrorCode(), 10108);
        EXPECT_EQ(caught.GetErrorMessage(), "Duplicate variable name \"PV\"");
        const auto* xml = dynamic_cast<const CKvXmlException*>(&caught);
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->GetFileName(), "Kv2601.xml");
    }
}

TEST(CKvDbExceptionTest, RspOvrIsNoHartException) {
    const CKvHartRspOvrException error;
    // Going through the base makes the cast a real run-time check. Because it yields null, a
    // handler for CKvHartException does not catch this class and callers need a separate one.
    const CKvDbException& base = error;
    EXPECT_EQ(dynamic_cast<const CKvHartException*>(&base), nullptr);
    EXPECT_EQ(error.GetErrorMessage(), "");
}

TEST(CKvDbExceptionTest, CopiesKeepEveryField) {
    CKvHartException original(10009);
    original.Format("failed %d", 7);
    original.SetReported(true);
    original.SetStatus(-3);
    // 0x8000 has the top bit of a 16-bit word set. Kept in a signed 16-bit field it would come
    // back as -32768 and fail the comparison below.
    original.SetRspWord(0x8000);
    const CKvHartException copy = original;
    EXPECT_EQ(copy.GetErrorCode(), 10009);
    EXPECT_EQ(copy.GetErrorMessage(), "failed 7");
    EXPECT_TRUE(copy.IsReported());
    EXPECT_EQ(copy.GetStatus(), -3);
    EXPECT_EQ(copy.GetRspWord(), 0x8000);

    CKvXmlException xml(10102);
    xml.SetFileName("a.xml");
    CKvXmlException assigned;
    // Assignment onto a default-constructed object is a separate path from the copy construction
    // above and has to carry the derived field too.
    assigned = xml;
    EXPECT_EQ(assigned.GetErrorCode(), 10102);
    EXPECT_EQ(assigned.GetFileName(), "a.xml");
}

TEST(CKvWlqExceptionTest, SystemErrorTextIsTheErrnoText) {
    struct Case {
        const char* name;
        std::uint32_t error;
        // A std::string, because strerror may reuse its buffer on the next call and the table
        // calls it twice.
        std::string text;
    };
    // Zero gives an empty text instead of strerror's wording for 0. In the last row 0x00070000 is
    // dropped for the text lookup, yet GetSystemError still returns the whole value.
    const Case cases[] = {
        {"NoError", 0, ""},
        {"NotFound", ENOENT, std::strerror(ENOENT)},
        {"HighBitsIgnored", 0x00070000u | EACCES, std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CKvWlqException error(10201, c.error);
        EXPECT_EQ(error.GetSystemError(), c.error);
        EXPECT_EQ(error.GetSystemErrorText(), c.text);
    }
}

TEST(RaiseLoggedTest, ThrowsTheFormattedExceptionOfItsOwnClass) {
    CKvHartException error(10010);
    error.Format("Could not find command %d, %d", 31, 512);
    try {
        // The handler names the derived class, so an exception thrown as the base type would
        // escape it and fail the test.
        kv::hartcmds::RaiseLogged(error);
        FAIL() << "nothing thrown";
    } catch (const CKvHartException& caught) {
        EXPECT_EQ(caught.GetErrorCode(), 10010);
        EXPECT_EQ(caught.GetErrorMessage(), "Could not find command 31, 512");
    }
}

}  // namespace
