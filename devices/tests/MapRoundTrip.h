#pragma once
// The round trip of a device map against its simulated instrument as one table: each row sets
// request values, sends a command, pair or canned command through the device object (the
// library builds it, the real server sends it, the model answers), and names the values the
// library must unpack from the model's reply.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"

namespace kv::devframework::test {

using MapExpected = std::variant<double, std::string>;

struct MapRow {
    const char* name;
    int cmd;                                                // -1: a canned command or sequence
    int sub;                                                // -1: none
    const char* canned;                                     // its name
    std::vector<std::pair<const char*, const char*>> set;   // request values set before
    std::vector<std::pair<const char*, MapExpected>> want;  // unpacked values after
};

// Loads a map file (.xml or .kvx) through the loader and checks that it holds every variable and
// canned command named.
inline void ExpectMapLoadsWith(CHartCmdMap& map, const std::string& path,
                               const std::vector<std::string>& names,
                               const std::vector<std::string>& canned) {
    CHartCmdXmlLoader loader(&map);
    ASSERT_NO_THROW(loader.LoadXmlFile(path));
    map.ResolveLoadedDefinitions(false, false);
    for (const std::string& name : names) {
        EXPECT_NE(map.GetVariableMap()->FindVariableByName(name.c_str(), false), nullptr) << name;
    }
    for (const std::string& name : canned) {
        EXPECT_NE(map.GetCannedCmdMap()->GetCannedCmdNamed(name), nullptr) << name;
    }
}

// Connects the device object to the instrument at polling address 0 of the line the server
// holds open and loads the map of (manufacturer, device type) from folder; `boxes` describes
// what the program said when the load fails. A loaded machine may deliver a reply late on the
// fast clock: a second of slave time-out (100 us units) and retries keep the tables about
// layouts, not about scheduling.
template <typename Boxes>
void ConnectWithMap(IKVHartIO& server, CHartDevice*& device, const std::string& folder,
                    int manufacturer, int type, const Boxes& boxes) {
    ASSERT_EQ(server.SetSlaveTimeOut(10000), S_OK);
    ASSERT_EQ(server.SetRetryCount(3), S_OK);
    device = CHartDevice::GetInstance(true);
    device->SetIoLink(new CHartIoLink());
    device->SetDefinitionFolder(folder);
    std::int16_t error = -1;
    std::int16_t status = -1;
    ASSERT_EQ(device->Connect(&error, &status, true), S_OK);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(device->LoadCmdMapFor(manufacturer, type, 0, true), 0)
        << (boxes.empty() ? "" : boxes[0].text);
    device->UpdateIdentityVariables();
}

// A variable by name, or one element of an array as "name#index" (index -1: the whole value).
inline std::pair<CKvHartVariable*, int> FindMapVariable(CHartDevice& device,
                                                        const std::string& name) {
    const std::size_t hash = name.find('#');
    CKvHartVariable* variable = device.GetCurrentVariableMap()->FindVariableByName(
        name.substr(0, hash).c_str(), true);
    return {variable, hash == std::string::npos ? -1 : std::stoi(name.substr(hash + 1))};
}

inline std::string MapValueText(CHartDevice& device, const std::string& name) {
    const auto [variable, index] = FindMapVariable(device, name);
    return index < 0 ? variable->AsString(nullptr) : variable->AsStringAt(index, nullptr);
}

inline void SetMapValue(CHartDevice& device, const std::string& name, const char* text) {
    const auto [variable, index] = FindMapVariable(device, name);
    if (index < 0) {
        variable->Update(text);  // true only when the value changed
    } else {
        variable->UpdateAt(index, text);
    }
    variable->SetInitialized(true);
}

inline std::string MapTrimmed(std::string text) {
    text.erase(text.find_last_not_of(" \0") + 1);
    return text;
}

// Runs the rows in order on the device's loaded map. A read (a row that sets nothing) must bring
// every value it names: they are made uninitialised first, and read as "" until unpacked.
inline void RunMapRows(CHartDevice& device, const std::vector<MapRow>& rows) {
    const auto var = [&device](const char* name) {
        return device.GetCurrentVariableMap()->FindVariableByName(name, true);
    };
    for (const MapRow& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            for (const auto& [name, value] : row.set) {
                SetMapValue(device, name, value);
            }
            if (row.set.empty()) {
                for (const auto& [name, value] : row.want) {
                    FindMapVariable(device, name).first->SetInitialized(false);
                }
            }
            CmdCtrlBlock block(false, 1, 0);
            if (row.canned != nullptr) {
                device.SendCannedCmd(row.canned, &block);
            } else {
                device.SendHartCmd(row.cmd, &block, row.sub);
            }
            EXPECT_EQ(block.m_Status, 1);
            EXPECT_EQ(var("HartCmdStatus")->Value(std::uint8_t{}), 0);
            for (const auto& [name, value] : row.want) {
                const std::string text = MapValueText(device, name);
                if (const double* number = std::get_if<double>(&value)) {
                    if (text.empty()) {
                        ADD_FAILURE() << name << " was not unpacked";
                        continue;
                    }
                    EXPECT_NEAR(std::stod(text), *number, 1e-3 * (1.0 + std::fabs(*number)))
                        << name;
                } else {
                    EXPECT_EQ(MapTrimmed(text), std::get<std::string>(value)) << name;
                }
            }
        } catch (const CKvDbException& e) {
            // A value the map refuses (range, enumeration) names itself here.
            ADD_FAILURE() << e.GetErrorMessage();
        }
    }
}

}  // namespace kv::devframework::test
