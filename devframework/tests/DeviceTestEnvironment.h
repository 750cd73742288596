/*
 * Test support in two layers: free functions that put variables, commands, canned commands and
 * sequences into a command map, and a fixture that uses them. SetUp publishes the log writer and
 * the server process-wide, then Device() creates the device object and its map on first use and
 * returns the same ones later in the test. TearDown withdraws all of this before the fixture's
 * members are destroyed, because the process-wide places refer to those members. Tests can
 * afterwards read back what was logged through LogText and LogLinesWith.
 */
#pragma once
// What the device-object tests share: scratch settings (the Windows folder that holds the bare
// KVSettings.ini), the application's log writer at the most detailed level, a scripted
// notifier, a recording server as the program's server, and a small command map built in code.
// The device object is destroyed after each test.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingHartIO.h"
#include "TempFolder.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdInfo.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework::test {

constexpr const char* kProductTitle = "Orlent PALLAS";
constexpr const char* kTestMapName = "KvTest";

// One environment variable for the lifetime of the object.
class ScopedEnvironmentVariable {
public:
    // Keeps the name as a bare pointer, so it must outlive the object; a string literal does.
    ScopedEnvironmentVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string at once, because the pointer from getenv may become invalid
            // when the variable is set below. If the variable did not exist, m_old stays empty and
            // the destructor removes the variable instead of setting it to an empty text.
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironmentVariable() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    // A copy would restore the old value a second time, possibly while the other object is still
    // meant to be in force.
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Returns a plain pointer for the caller's convenience; the map owns the variable, so the pointer
// must not be deleted.
inline CKvHartVariable* AddVariable(CHartCmdMap& map, const char* name, std::int32_t type,
                                    std::int32_t count = 1) {
    auto variable = std::make_unique<CKvHartVariable>(name, type, count);
    // Taken before the move, after which the unique pointer is null.
    CKvHartVariable* raw = variable.get();
    map.GetVariableMap()->AddVariable(std::move(variable), true);
    return raw;
}

// Parameters are given by variable name, so the map also needs variables of these names. Each
// command is entered as a read command that is allowed in every mode.
inline void AddCommand(CHartCmdMap& map, std::int32_t number, std::vector<std::string> rqst,
                       std::vector<std::string> rsp) {
    auto record = std::make_unique<HartCmdInfo_t>();
    record->m_cmdNumber = number;
    record->m_cmdName = "Command " + std::to_string(number);
    record->m_rqstParamNames = std::move(rqst);
    record->m_rspParamNames = std::move(rsp);
    record->m_cmdFlags = HC_READ_COMMAND;
    record->m_allowedModes = HC_ALLOWED_MODE_ALL;
    map.AddHartCmdInfo(std::move(record), false, false);
}

// Names and values belong together by position: the first value goes with the first name. Request
// values are literal texts such as 9, while a response value names the variable that receives the
// copy.
inline void AddCanned(CHartCmdMap& map, const char* name, std::int32_t number,
                      std::vector<std::string> rqstNames, std::vector<std::string> rqstValues,
                      std::vector<std::string> rspNames = {},
                      std::vector<std::string> rspValues = {}) {
    auto canned = std::make_unique<HartCannedCmdInfo_t>();
    canned->m_number = number;
    canned->m_name = name;
    // The views point into the argument vectors, so they are valid only until this function
    // returns.
    const auto views = [](const std::vector<std::string>& texts) {
        return std::vector<std::string_view>(texts.begin(), texts.end());
    };
    canned->SetParams(views(rqstNames), views(rqstValues), views(rspNames), views(rspValues));
    map.GetCannedCmdMap()->AddCannedCmd(std::move(canned));
}

// Steps are texts even when they stand for command numbers, as in "1", "3", "13".
inline void AddSequence(CHartCmdMap& map, const char* name, std::vector<std::string> steps) {
    auto sequence = std::make_unique<HartCannedCmdSequence_t>();
    sequence->m_name = name;
    sequence->m_steps = std::move(steps);
    map.GetCannedCmdMap()->AddSequence(std::move(sequence), false);
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a scratch folder the paths below would become relative to the working directory,
        // so set-up stops here.
        ASSERT_FALSE(m_folder.Path().empty());
        // The data folder is the one that m_appData points the environment variable to, and
        // SettingsFile() builds on the same layout.
        std::filesystem::create_directories(m_folder.Path() / "data" / "Windows");
        std::filesystem::create_directories(m_folder.Path() / "Devices");
        m_log.SetFolder(m_folder.Path().string());
        m_log.SetFileName("framework.log");
        m_log.SetTraceLevel(kLogInfo3);
        // The registry gets the address of a member of this fixture, which is why TearDown has to
        // register an empty application again.
        RegisterApplication({"PALLAS", kProductTitle, nullptr, nullptr, &m_log});
        SetProcessHartIO(m_server.Get());
    }

    void TearDown() override {
        // The device goes first, while the server and the log writer it may use are still in
        // place. All three steps run before the members are destroyed.
        CHartDevice::DestroyInstance();
        SetProcessHartIO(nullptr);
        RegisterApplication({});
    }

    // The device object with a link and the test map current: command 1 answers "PVUnits" and
    // "PV", command 6 sends and answers "PollingAddress", commands 3 and 13 carry no data;
    // canned "Set Address" (6 with a fixed address 9), "Units Copy" (1, its "PVUnits" copied
    // to "UnitsCopy"), "Bad Param" (6 with a value for a variable the map lacks); sequence
    // "Three Steps" (1, 3, 13).
    CHartDevice& Device() {
        // Creates the object on the first call. Each later step is skipped if its result is
        // already there, so a test may call Device() as often as it likes without losing state.
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder((m_folder.Path() / "Devices").string());
        if (!device->GetIoLink()) {
            device->SetIoLink(new CHartIoLink());
        }
        if (!device->GetCmdMap(kTestMapName, false)) {
            auto map = std::make_unique<CHartCmdMap>();
            AddVariable(*map, "PVUnits", H_UCHAR);
            AddVariable(*map, "PV", H_FLOAT);
            AddVariable(*map, "PollingAddress", H_UCHAR);
            AddVariable(*map, "UnitsCopy", H_UCHAR);
            AddCommand(*map, 1, {}, {"PVUnits", "PV"});
            AddCommand(*map, 3, {}, {});
            AddCommand(*map, 6, {"PollingAddress"}, {"PollingAddress"});
            AddCommand(*map, 13, {}, {});
            AddCanned(*map, "Set Address", 6, {"PollingAddress"}, {"9"});
            AddCanned(*map, "Units Copy", 1, {}, {}, {"PVUnits"}, {"UnitsCopy"});
            AddCanned(*map, "Bad Param", 6, {"Nowhere"}, {"1"});
            AddSequence(*map, "Three Steps", {"1", "3", "13"});
            // Everything that the commands refer to by name has to be in the map before structures
            // are resolved and packet lengths are calculated from it.
            device->AddProgrammaticVariables(map->GetVariableMap());
            map->ResolveStructs();
            map->CalculatePacketLengths();
            // Gives up ownership of the map; the local pointer is null from here on.
            device->AddCmdMap(kTestMapName, map.release());
        }
        // Runs on each call, so a test that selected another map gets this one back. It is EXPECT
        // because the ASSERT macros return without a value, which a function with a result cannot
        // do.
        EXPECT_EQ(device->SelectCmdMap(kTestMapName, true), 0);
        return *device;
    }

    // Goes through Device(), so it also builds the device if needed and makes the test map current
    // before the lookup.
    CKvHartVariable* Variable(const char* name) {
        return Device().GetCurrentVariableMap()->FindVariableByName(name, true);
    }

    // Reads the file anew on each call and so sees the lines written since the last one. If no log
    // file exists, the text is empty.
    std::string LogText() const {
        std::ifstream file(m_folder.Path() / "framework.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Lines of the log that hold text.
    int LogLinesWith(const std::string& text) const {
        std::istringstream lines(LogText());
        int count = 0;
        for (std::string line; std::getline(lines, line);) {
            // Counts a line once, however often the text occurs in it.
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Only names the path; a test that needs settings has to write the file itself.
    std::filesystem::path SettingsFile() const {
        return m_folder.Path() / "data" / "Windows" / "KVSettings.ini";
    }

    // Must stay declared before m_appData, whose initialiser uses its path. Destruction runs in
    // reverse, so the environment variable is restored before the folder object goes.
    TempFolder m_folder;
    ScopedEnvironmentVariable m_appData{"ORLENT_COMMON_APPDATA",
                                        (m_folder.Path() / "data").string()};
    CKvLogging m_log;
    kv::platform::ScriptedNotifier m_notifier;
    // GoogleTest builds a new fixture object for each test, so no test sees calls recorded by
    // another.
    KvComPtr<RecordingHartIO> m_server = KvComPtr<RecordingHartIO>::Adopt(new RecordingHartIO());
};

}  // namespace kv::devframework::test
