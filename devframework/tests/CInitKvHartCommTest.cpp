/*
 * Checks how stored timings reach the HART server. ApplyHartTimings takes DELAY21 and then STO
 * from the [HART] section, falling back to defaults, hands each to its setter and writes it back
 * once the setter has accepted it. The first failure ends the routine, and the argument decides
 * whether it is reported as false or as an exception. The tests script the setters' results and
 * then compare the recorded calls with the file.
 */
#include "io/CInitKvHartComm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RecordingHartIO.h"
#include "TempFolder.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"

namespace kv::devframework::test {
namespace {

class CInitKvHartCommTest : public ::testing::Test {
protected:
    // A full path keeps the settings in this test's own folder, unlike a bare file name.
    std::string File() const { return (m_folder.Path() / "KVSettings.ini").string(); }
    std::string Key(const char* key) const {
        return kv::platform::GetPrivateProfileString("HART", key, "<none>", File());
    }
    void Write(const std::string& text) const { std::ofstream(File()) << text; }

    TempFolder m_folder;
    // Adopt keeps the count at one; the reference test at the end builds on this.
    KvComPtr<RecordingHartIO> m_server = KvComPtr<RecordingHartIO>::Adopt(new RecordingHartIO());
};

TEST_F(CInitKvHartCommTest, MissingKeysGiveTheDefaultsAndAreWrittenBack) {
    // The unrelated section must still be there after the two keys are added, so the write-back
    // may not replace the whole file.
    Write("[Other]\nA=1\n");
    CInitKvHartComm holder(m_server.Get(), File());
    EXPECT_TRUE(holder.ApplyHartTimings(false));
    // Comparing whole vectors checks the value and also that the setter was called exactly once.
    EXPECT_EQ(m_server->delays, std::vector<int>{4000});
    EXPECT_EQ(m_server->slaveTimeOuts, std::vector<int>{10000});
    EXPECT_EQ(holder.m_Delay21, 4000);
    EXPECT_EQ(holder.m_SlaveTimeOut, 10000);
    EXPECT_EQ(Key("DELAY21"), "4000");
    EXPECT_EQ(Key("STO"), "10000");
    EXPECT_EQ(kv::platform::GetPrivateProfileString("Other", "A", "", File()), "1");
}

TEST_F(CInitKvHartCommTest, StoredValuesArePassedUnchangedOnce) {
    // Both numbers differ from the defaults 4000 and 10000, so using a default by mistake would
    // show.
    Write("[HART]\nDELAY21=250\nSTO=30000\n");
    CInitKvHartComm holder(m_server.Get(), File());
    EXPECT_TRUE(holder.ApplyHartTimings(true));
    EXPECT_EQ(m_server->delays, std::vector<int>{250});
    EXPECT_EQ(m_server->slaveTimeOuts, std::vector<int>{30000});
    EXPECT_EQ(Key("DELAY21"), "250");
    EXPECT_EQ(Key("STO"), "30000");
}

TEST_F(CInitKvHartCommTest, WithoutAServerNothingIsDoneOr10022IsThrown) {
    CInitKvHartComm holder(nullptr, File());
    EXPECT_FALSE(holder.ApplyHartTimings(false));
    // The server is checked before the settings are touched, so not even the defaults are written.
    EXPECT_FALSE(std::filesystem::exists(File()));
    try {
        holder.ApplyHartTimings(true);
        FAIL() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10022);
        EXPECT_EQ(error.GetErrorMessage(), "KvHartComm interface pointer not set");
    }
}

// Each row gives the two setter results, what the file holds afterwards, and how often the second
// setter was reached.
struct SetterFailure {
    const char* name;
    HRESULT delayResult;
    HRESULT slaveTimeOutResult;
    const char* delayWritten;
    const char* slaveTimeOutWritten;
    std::size_t slaveTimeOutCalls;
};

// A key is written only after its own setter returned S_OK. If the second one fails, DELAY21 is
// already stored as 4000 and stays, while STO is missing. S_FALSE counts as a failure too,
// although it is not a negative HRESULT.
const std::vector<SetterFailure> kSetterFailures = {
    {"DelayFails", E_FAIL, S_OK, "<none>", "<none>", 0},
    {"DelayAnswersSFalse", S_FALSE, S_OK, "<none>", "<none>", 0},
    {"SlaveTimeOutFails", S_OK, E_INVALIDARG, "4000", "<none>", 1},
};

class CInitKvHartCommFailureTest : public CInitKvHartCommTest,
                                   public ::testing::WithParamInterface<SetterFailure> {};

TEST_P(CInitKvHartCommFailureTest, AFailedSetterEndsTheRoutine) {
    const SetterFailure& c = GetParam();
    m_server->delayResult = c.delayResult;
    m_server->slaveTimeOutResult = c.slaveTimeOutResult;
    CInitKvHartComm holder(m_server.Get(), File());
    EXPECT_FALSE(holder.ApplyHartTimings(false));
    EXPECT_EQ(Key("DELAY21"), c.delayWritten);
    EXPECT_EQ(Key("STO"), c.slaveTimeOutWritten);
    // Counted before the throwing call below, which would add calls of its own.
    EXPECT_EQ(m_server->slaveTimeOuts.size(), c.slaveTimeOutCalls);

    // The first setter that did not answer S_OK decides. With S_OK and E_INVALIDARG that is the
    // second one, so E_INVALIDARG is expected.
    const HRESULT failed = c.delayResult != S_OK ? c.delayResult : c.slaveTimeOutResult;
    try {
        holder.ApplyHartTimings(true);
        FAIL() << "no exception";
    } catch (const KvComError& error) {
        EXPECT_EQ(error.Error(), failed);
    }
}

INSTANTIATE_TEST_SUITE_P(Setters, CInitKvHartCommFailureTest, ::testing::ValuesIn(kSetterFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CInitKvHartCommTest, TheHolderKeepsItsOwnReference) {
    {
        CInitKvHartComm holder(m_server.Get(), File());
        // Fixture, holder and this temporary reference make 3. After the holder is gone the same
        // probe gives 2, so its reference was released.
        EXPECT_EQ(m_server->AddRef(), 3u);
        m_server->Release();
    }
    EXPECT_EQ(m_server->AddRef(), 2u);
    m_server->Release();
}

}  // namespace
}  // namespace kv::devframework::test
