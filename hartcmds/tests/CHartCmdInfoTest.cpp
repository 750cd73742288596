/*
 * Checks the conversion between flag texts and bit masks, and the questions a command record
 * answers about itself. Texts from command definitions become bits through CmdFlagsToBits and
 * ModeAllowedToBits, and the ToStr functions turn bits back into text. The record's predicates
 * then work on those bits, while CompareParamNames compares its request and response name lists.
 * Both the parsers and the comparison report a failure as a CKvHartException with code 10019, so
 * the tests tell failures apart by message.
 */
#include "kv/hartcmds/commands/CHartCmdInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"

namespace {

using kv::hartcmds::test::LibraryLog;

TEST(CHartCmdInfoTest, FlagTextsGiveBits) {
    struct Case {
        const char* text;
        std::uint32_t bits;
    };
    // Both '|' and '+' separate tokens, and blanks, tabs and carriage returns around a token are
    // dropped. The bits are combined with OR, so a repeated HC_READ_COMMAND stays 4 and does not
    // become 8. Read is 4 and write is 2, which gives 6 for the pair. One separator at the end is
    // accepted.
    const Case cases[] = {
        {"HC_READ_COMMAND|HC_WRITE_COMMAND", 6},
        {"HC_READ_COMMAND+HC_WRITE_COMMAND", 6},
        {"HC_READ_COMMAND | HC_WRITE_COMMAND", 6},
        {"HC_NOFLAG", 512},
        {" HC_NOFLAG", 512},
        {"HC_NOFLAG\t\r", 512},
        {"HC_WRITE_PROTECT+HC_FACTORY_COMMAND+HC_PROCESS_COMMAND", 25},
        {"HC_CONFIG_CHANGED|HC_UNPUBLISHED_COMMAND|HC_NOTIN_LOWCOST|HC_COMMAND_COMMAND", 480},
        {"HC_READ_COMMAND|HC_READ_COMMAND", 4},
        {"HC_READ_COMMAND|", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CHartCmdInfo::CmdFlagsToBits(c.text), c.bits);
    }
}

TEST(CHartCmdInfoTest, UnknownTokensFailWithTokenAndText) {
    struct Case {
        bool flags;
        const char* text;
        const char* message;
    };
    // A token must match in full, so HC_READ is refused although HC_READ_COMMAND begins with it. A
    // leading or doubled separator yields an empty token, which is an error; that is why two
    // spaces stand before "found" in those messages.
    const Case cases[] = {
        {true, "HC_READ", "Unrecognized command flag, HC_READ found in <HC_READ>"},
        {true, "HC_WRITE_COMMAND|HC_READ",
         "Unrecognized command flag, HC_READ found in <HC_WRITE_COMMAND|HC_READ>"},
        {false, "HC_ALLOWED_MODE_FS+MAN",
         "Unrecognized mode allowed flag, MAN found in <HC_ALLOWED_MODE_FS+MAN>"},
        {true, "|HC_READ_COMMAND", "Unrecognized command flag,  found in <|HC_READ_COMMAND>"},
        {true, "HC_READ_COMMAND||HC_NOFLAG",
         "Unrecognized command flag,  found in <HC_READ_COMMAND||HC_NOFLAG>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LibraryLog log;
        try {
            if (c.flags) {
                CHartCmdInfo::CmdFlagsToBits(c.text);
            } else {
                CHartCmdInfo::ModeAllowedToBits(c.text);
            }
            // Reached only if the parser accepted the text. ADD_FAILURE records the failure
            // without throwing, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10019);
            EXPECT_EQ(error.GetErrorMessage(), c.message);
        }
        // The same text is both thrown and logged, so a caller that swallows the exception still
        // leaves a trace.
        EXPECT_TRUE(log.HasLine("ERROR: ", c.message));
    }
}

TEST(CHartCmdInfoTest, BitsPrintAsTokensOrReadableModes) {
    // Tokens come out from the lowest bit up, whatever order the text had that set them: write (2)
    // is printed before read (4).
    EXPECT_EQ(CHartCmdInfo::CmdFlagsToStr(6), "HC_WRITE_COMMAND, HC_READ_COMMAND");
    EXPECT_EQ(CHartCmdInfo::CmdFlagsToStr(512 + 1), "HC_WRITE_PROTECT, HC_NOFLAG");
    // All eight bits are set but just four modes have names; the bits without a name print
    // nothing. The second argument chooses readable names over the tokens that the parser accepts.
    EXPECT_EQ(CHartCmdInfo::ModeAllowedToStr(0xFF, true), "Fail Safe, Manual, Setup, Normal");
    EXPECT_EQ(CHartCmdInfo::ModeAllowedToStr(0x0A, false),
              "HC_ALLOWED_MODE_MAN, HC_ALLOWED_MODE_NORMAL");
    EXPECT_EQ(CHartCmdInfo::ModeAllowedToBits("HC_ALLOWED_MODE_FS|HC_ALLOWED_MODE_OOS"), 5u);
    EXPECT_EQ(CHartCmdInfo::ModeAllowedToBits("HC_ALLOWED_MODE_ALL"), 0xFFu);
}

TEST(CHartCmdInfoTest, KindsAndFullDefinition) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::uint32_t modes;
        bool fully, write, read, factory, cmdCmd, rspEqRqst;
    };
    // A full definition needs a non-empty name, non-zero flags and non-zero modes. HC_NOFLAG is a
    // bit of its own (512), so it counts as flags being given, unlike 0. A response is expected to
    // equal the request for a write command, unless it is also a factory command.
    const Case cases[] = {
        {"Write", HC_WRITE_COMMAND, 1, true, true, false, false, false, true},
        {"Write factory", HC_WRITE_COMMAND | HC_FACTORY_COMMAND, 1, true, true, false, true, false,
         false},
        {"Read", HC_READ_COMMAND, 1, true, false, true, false, false, false},
        {"Cmd", HC_COMMAND_COMMAND, 1, true, false, false, false, true, false},
        {"NoFlag", HC_NOFLAG, 1, true, false, false, false, false, false},
        {"", HC_READ_COMMAND, 1, false, false, true, false, false, false},
        {"No flags", 0, 1, false, false, false, false, false, false},
        {"No modes", HC_READ_COMMAND, 0, false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HartCmdInfo_t info;
        info.m_cmdName = c.name;
        info.m_cmdFlags = c.flags;
        info.m_allowedModes = c.modes;
        EXPECT_EQ(info.IsFullyDefined(), c.fully);
        EXPECT_EQ(info.IsWriteCmd(), c.write);
        EXPECT_EQ(info.IsReadCmd(), c.read);
        EXPECT_EQ(info.IsFactoryCmd(), c.factory);
        EXPECT_EQ(info.IsCmdCmd(), c.cmdCmd);
        EXPECT_EQ(info.ExpectRspEqRqst(), c.rspEqRqst);
    }
    HartCmdInfo_t info;
    EXPECT_FALSE(info.HasDescription());
    info.SetCmdDescription("Reads the PV");
    EXPECT_TRUE(info.HasDescription());
    EXPECT_EQ(info.GetCmdDescription(), "Reads the PV");
}

TEST(CHartCmdInfoTest, WriteCommandNamesAreCompared) {
    struct Case {
        const char* what;
        std::vector<std::string> rqst;
        std::vector<std::string> rsp;
        // The number of the parent command, or -1 for a top-level command. It changes both the
        // size rule and the numbers in the message: record 6 is reported as (6, -1) at the top
        // level and as (130, 6) below command 130.
        std::int32_t parent;
        const char* message;  // null: passes
    };
    // At the top level both lists must have the same size. Below a parent the request may have one
    // name more than the response: 3 against 2 passes, 4 against 2 fails. Names are then compared
    // position by position as far as the response goes, so in "sub differ" X is held against Z.
    const Case cases[] = {
        {"same", {"A", "B"}, {"A", "B"}, -1, nullptr},
        {"differ",
         {"A", "B"},
         {"A", "C"},
         -1,
         "Cmd (6, -1) rqstParam names do not match rspParam names\nB != C"},
        {"sizes",
         {"A", "B"},
         {"A"},
         -1,
         "Cmd (6, -1) size of rqstParam names do not match rspParam names, sizeRqst=2, sizeRsp=1"},
        {"sub one more", {"SubCmdNum", "X", "Y"}, {"SubCmdNum", "X"}, 130, nullptr},
        {"sub two more",
         {"SubCmdNum", "X", "Y", "Z"},
         {"SubCmdNum", "X"},
         130,
         "Cmd (130, 6) size of rqstParam names do not match rspParam names, sizeRqst=4, "
         "sizeRsp=2"},
        {"sub differ",
         {"SubCmdNum", "X", "Y"},
         {"SubCmdNum", "Z"},
         130,
         "Cmd (130, 6) rqstParam names do not match rspParam names\nX != Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HartCmdInfo_t info;
        info.m_cmdNumber = 6;
        // The test sets no write flag, so the comparison does not itself check the kind of
        // command; deciding which commands to compare is up to the caller.
        info.m_rqstParamNames = c.rqst;
        info.m_rspParamNames = c.rsp;
        if (c.message == nullptr) {
            EXPECT_NO_THROW(info.CompareParamNames(c.parent));
            continue;
        }
        try {
            info.CompareParamNames(c.parent);
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10019);
            EXPECT_EQ(error.GetErrorMessage(), c.message);
        }
    }
}

}  // namespace
