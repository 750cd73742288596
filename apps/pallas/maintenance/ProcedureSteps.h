#pragma once
// The Maintenance page's device procedures as step tables: Master Reset, Self Test, Factory
// Reset, Disconnect device from network and Advertise to new device. Each table lists the
// steps the procedure step dialog walks through; a step's action runs the procedure's HART
// sequence under the application's HART lock and writes its outcome into the step's clueAfter
// text. The tables are shared, so an outcome stays in its step until the action runs again.
// UI thread only: the actions block it for their pauses, on the platform clock.

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace kv::pallas {

// What the dialog hands a step's action.
struct ProcedureStepArgs_t {
    void* userData = nullptr;  // the pointer given with SetUserData
    int comboSelection = 0;    // "No" 0, "Yes" 1
    std::string editText;      // the dialog's edit (the factory-reset password)
};

using ProcedureStepAction = int (*)(ProcedureStepArgs_t* args);

struct ProcedureStep_t {
    const char* title;
    const char* clue;
    const char* status;
    ProcedureStepAction callback;  // nullptr: the step does nothing
    std::string clueAfter;         // the action may replace it with its outcome
    const char* statusAfter;
};

// Outcome of an action: 1 done; otherwise the failed request's status, or kNotConnected.
inline constexpr int kStepDone = 1;
inline constexpr int kNotConnected = -13;
// The factory-reset password: what the edit takes and what command 141 carries.
inline constexpr std::size_t kPasswordChars = 10;

extern std::array<ProcedureStep_t, 4> g_masterResetSteps;
extern std::array<ProcedureStep_t, 4> g_selfTestSteps;
extern std::array<ProcedureStep_t, 2> g_factoryResetSteps;
extern std::array<ProcedureStep_t, 3> g_disconnectSteps;
extern std::array<ProcedureStep_t, 2> g_advertiseSteps;

int MasterResetStep(ProcedureStepArgs_t* args);
int SelfTestStep(ProcedureStepArgs_t* args);
int FactoryResetStep(ProcedureStepArgs_t* args);
int DisconnectStep(ProcedureStepArgs_t* args);
int AdvertiseStep(ProcedureStepArgs_t* args);

// How the page sets up the dialog for one procedure.
enum class Procedure { MasterReset, SelfTest, FactoryReset, Disconnect, Advertise };
struct ProcedureSetup {
    std::span<ProcedureStep_t> steps;
    bool showEdit = false;
    char passwordChar = 0;
    bool noCancelOnLastStep = false;
    bool showComboOnStep2 = false;
    bool pageAsUserData = false;
};
ProcedureSetup SetupFor(Procedure procedure);

}  // namespace kv::pallas
