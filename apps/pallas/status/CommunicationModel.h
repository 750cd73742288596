#pragma once
// The Communication page's device work without widgets: the 27 fields and the ten join-status
// lamps as the device variables give them, and the read cycle (31/779, 174, 95 and 150 under the
// HART lock; a failure ends the cycle with one error box). UI thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::pallas {

enum class CommunicationKind {
    WirelessMode,  // the text of the first value byte
    JoinMode,      // the text of the first value byte
    DutyCycle,     // first value byte x 0.39216, "%0.1f"
    Integer,       // the number truncated to an integer
    FirstByte,     // the first value byte
    BurstService,  // the number truncated, x 0.001, "%0.1f"
};

struct CommunicationField {
    const char* label;
    const char* variable;
    CommunicationKind kind;
};

inline constexpr int kCommunicationFields = 27;
inline constexpr int kJoinLamps = 10;

struct JoinLamp {
    const char* label;
    int bit;
    std::uint32_t colour;  // lit colour, 0xRRGGBB
};

const std::array<CommunicationField, kCommunicationFields>& CommunicationFields();
const std::array<JoinLamp, kJoinLamps>& JoinLamps();

// "Idle" .. "Deep sleep" for 0..6, "Don't Attempt to join" .. for 0..2; higher values show as
// their numbers.
std::string WirelessModeText(int mode);
std::string JoinModeText(int mode);
std::string DutyCycleText(std::uint8_t duty);
// Lamp k lit when its bit of `joinStatus` is set.
std::array<bool, kJoinLamps> JoinLampStates(std::uint32_t joinStatus);

struct CommunicationValues {
    std::vector<std::string> fields;  // in the order of CommunicationFields()
    std::array<bool, kJoinLamps> lamps{};
};

// What the variables hold now.
CommunicationValues ReadCommunicationValues();

class CommunicationView {
public:
    virtual ~CommunicationView() = default;
    virtual void ShowValues(const CommunicationValues& values) = 0;
    // Timer 1: stopped while a cycle runs, then armed 5000 ms for the next.
    virtual void SetReadTimer(bool running) = 0;
};

class CommunicationModel {
public:
    explicit CommunicationModel(CommunicationView& view) : m_view(view) {}

    void ReadCycle();

private:
    CommunicationView& m_view;
};

}  // namespace kv::pallas
