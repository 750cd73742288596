#pragma once
// Device-found callback of the HART-server browse: the server path of the device, its tag and
// descriptor, manufacturer and device-type names and its device id as text. The texts are valid
// for the call only. Called on the browsing thread.

class CKvDelegateOpcDeviceUpdateBase {
public:
    virtual ~CKvDelegateOpcDeviceUpdateBase() = default;
    virtual void Invoke(const char* serverPath, const char* tag, const char* descriptor,
                        const char* manufacturerName, const char* deviceTypeName,
                        const char* deviceIdText) = 0;
};

template <class Owner>
class CKvDelegateOpcDeviceUpdate final : public CKvDelegateOpcDeviceUpdateBase {
public:
    using Member = void (Owner::*)(const char*, const char*, const char*, const char*, const char*,
                                   const char*);

    // The owner must outlive the callback object (it is not owned).
    CKvDelegateOpcDeviceUpdate(Owner* owner, Member member) : m_pOwner(owner), m_Member(member) {}

    void Invoke(const char* serverPath, const char* tag, const char* descriptor,
                const char* manufacturerName, const char* deviceTypeName,
                const char* deviceIdText) override {
        (m_pOwner->*m_Member)(serverPath, tag, descriptor, manufacturerName, deviceTypeName,
                              deviceIdText);
    }

private:
    Owner* m_pOwner;
    Member m_Member;
};
