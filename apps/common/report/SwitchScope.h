#pragma once
// A switch held for a scope (the wait cursor on, a button off): set to one value on construction
// and back to the other on destruction, however the scope is left. The set function (may be
// empty) must outlive the scope. A flag held for a scope the same way.

#include <functional>

namespace kv::appkit {

class SwitchScope {
public:
    SwitchScope(const std::function<void(bool)>& set, bool during) : m_set(set), m_during(during) {
        if (m_set) {
            m_set(m_during);
        }
    }
    ~SwitchScope() {
        if (m_set) {
            m_set(!m_during);
        }
    }
    SwitchScope(const SwitchScope&) = delete;
    SwitchScope& operator=(const SwitchScope&) = delete;

private:
    const std::function<void(bool)>& m_set;
    bool m_during;
};

// A flag held true for a scope and false again after it, however the scope is left (a command
// that must not run twice at once).
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

}  // namespace kv::appkit
