#pragma once
// Device-found callback of a multiplexer connection. Kinds: 0 a field device, 1 the multiplexer
// at a node, 2 a sub-node of an MTL multiplexer (its four texts empty, device id 0). The texts
// are valid for the call only; the device id uses its low 24 bits. Called on the scan's thread.

#include <cstdint>

class CKvDelegateDeviceUpdateBase {
public:
    virtual ~CKvDelegateDeviceUpdateBase() = default;
    virtual void Invoke(int kind, int node, int subNode, int loop, int pollingAddress,
                        const char* tag, const char* descriptor, const char* manufacturerName,
                        const char* deviceTypeName, std::uint32_t deviceId) = 0;
};

template <class Owner>
class CKvDelegateDeviceUpdate final : public CKvDelegateDeviceUpdateBase {
public:
    using Member = void (Owner::*)(int, int, int, int, int, const char*, const char*, const char*,
                                   const char*, std::uint32_t);

    // The owner must outlive the callback object (it is not owned).
    CKvDelegateDeviceUpdate(Owner* owner, Member member) : m_pOwner(owner), m_Member(member) {}

    void Invoke(int kind, int node, int subNode, int loop, int pollingAddress, const char* tag,
                const char* descriptor, const char* manufacturerName, const char* deviceTypeName,
                std::uint32_t deviceId) override {
        (m_pOwner->*m_Member)(kind, node, subNode, loop, pollingAddress, tag, descriptor,
                              manufacturerName, deviceTypeName, deviceId);
    }

private:
    Owner* m_pOwner;
    Member m_Member;
};
