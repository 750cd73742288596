#pragma once
// Progress-text callback of a connection: the owner (a scan dialog) derives from the base or
// binds one of its member functions with the template. The text is valid for the call only.
// Called on the thread that runs the scan.

class CKvDelegateStringBase {
public:
    virtual ~CKvDelegateStringBase() = default;
    virtual void Invoke(const char* text) = 0;
};

template <class Owner>
class CKvDelegateString final : public CKvDelegateStringBase {
public:
    using Member = void (Owner::*)(const char*);

    // The owner must outlive the callback object (it is not owned).
    CKvDelegateString(Owner* owner, Member member) : m_pOwner(owner), m_Member(member) {}

    void Invoke(const char* text) override { (m_pOwner->*m_Member)(text); }

private:
    Owner* m_pOwner;
    Member m_Member;
};
