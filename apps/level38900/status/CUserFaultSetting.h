#pragma once
// The fail direction of one of the transmitter's two user-configurable faults: the radio
// selection (0 Fail High, 1 Fail Low), the device variable (4 Fail High, 3 Fail Low) and the
// canned commands that read and write it. User fault 1 (category 5) warns twice before Fail
// High; user fault 2 (category 3) never. During a restore the warnings are off. A write the
// device did not take is reported and leaves the variable at the device's value. UI thread.

#include <functional>

namespace kv::level38900 {

inline constexpr int kSelectFailHigh = 0;
inline constexpr int kSelectFailLow = 1;

class CUserFaultSetting {
public:
    // `category`: 5 for user fault 1, 3 for user fault 2.
    explicit CUserFaultSetting(int category);

    int Category() const { return m_category; }
    bool IsUserFault1() const;
    // The device value is Fail Low (the variable holds 3).
    bool IsDeviceFailLow() const;
    // The selection differs from the device value.
    bool Differs() const;
    // User fault 1 only: asks before Fail High; No puts the selection back to the device value
    // and refuses.
    bool ConfirmFailHigh();
    // User fault 1 with Fail High selected only: the last warning; Cancel selects Fail Low and
    // refuses.
    bool ConfirmLastChance();
    // Stores the selection in the variable; with `write` sends it. 1 done, 0 refused or failed.
    int Apply(bool write);
    // With `read` reads the device value first (a failure: 0, selection unchanged); then the
    // selection follows the device value.
    int Refresh(bool read);

    int selection;
    bool restoring = false;
    // The owner's wait cursor around a canned command; may be empty.
    std::function<void(bool on)> waitCursor;

private:
    // The canned command under the wait cursor, quiet and throwing; false after a reported
    // failure (no answer, or an answer the device refused).
    bool SendCanned(const char* name);

    int m_category;
    const char* m_readCommand;
    const char* m_writeCommand;
    const char* m_variable;
};

}  // namespace kv::level38900
