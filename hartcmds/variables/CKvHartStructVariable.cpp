/*
 * Groups named variables of a map into a struct, or an array of structs, whose members are
 * separate variables that share one element count. GetVariables turns the stored names into member
 * pointers, sizes each member to the struct array size and hands down smaller minimum counts.
 * Until then the member list is empty, so the actual count and the byte size come out as 0.
 * Accessors such as Members take the class-wide lock, and the pointers refer to variables that the
 * struct does not own.
 */
#include "kv/hartcmds/variables/CKvHartStructVariable.h"

#include <memory>
#include <optional>
#include <set>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "variables/MapLookup.h"

using kv::hartcmds::StringPrintf;

CKvHartStructVariable::CKvHartStructVariable() : CKvHartStructVariable(nullptr, 1) {}

CKvHartStructVariable::CKvHartStructVariable(const char* name, std::int32_t count)
    : CKvHartVariable(name, H_UCHAR, count) {}

// The copy points at the same member variables as the source; no member is cloned.
CKvHartStructVariable::CKvHartStructVariable(const CKvHartStructVariable& source)
    : CKvHartVariable(source),
      m_maxStructArraySize(source.m_maxStructArraySize),
      m_memberNames(source.m_memberNames),
      m_members(source.m_members) {}

CKvHartStructVariable& CKvHartStructVariable::operator=(const CKvHartStructVariable& source) {
    if (&source == this) {
        return *this;
    }
    AssignMembersFrom(source);
    m_maxStructArraySize = source.m_maxStructArraySize;
    m_memberNames = source.m_memberNames;
    CMutexLock lock(m_Mutex);
    m_members = source.m_members;
    return *this;
}

CKvHartStructVariable::~CKvHartStructVariable() = default;

// ---- the virtual operations of the variable

std::int32_t CKvHartStructVariable::ActualCount() const {
    CMutexLock lock(m_Mutex);
    // The first member speaks for all, as SetActualCount gives every member the same count.
    return m_members.empty() ? 0 : m_members.front()->ActualCount();
}

void CKvHartStructVariable::SetActualCount(std::int32_t count) {
    CMutexLock lock(m_Mutex);
    for (auto* member : m_members) {
        member->SetActualCount(count);
    }
}

bool CKvHartStructVariable::IsValueOutOfRange(const char*) const {
    return false;
}

std::string CKvHartStructVariable::AsString(const char*) const {
    return "Struct";
}

std::string CKvHartStructVariable::GetHartTypeStr(ReqOrRsp side) const {
    return "Struct" + GetHartMaxSizeStr(side);
}

std::string CKvHartStructVariable::GetHartTypeStr() const {
    return "Struct";
}

bool CKvHartStructVariable::IsVariableCountRspFirmware() const {
    return IsVariableCountRsp() || GetMinCountRspFirmware() != m_maxStructArraySize;
}

bool CKvHartStructVariable::IsVariableCountReqFirmware() const {
    return IsVariableCountReq() || GetMinCountReqFirmware() != m_maxStructArraySize;
}

bool CKvHartStructVariable::IsVariableCountRsp() const {
    return GetMinCountRsp() != m_maxStructArraySize;
}

bool CKvHartStructVariable::IsVariableCountReq() const {
    return GetMinCountReq() != m_maxStructArraySize;
}

std::int32_t CKvHartStructVariable::GetSpecialArkVarLength() const {
    return m_maxStructArraySize;
}

std::string CKvHartStructVariable::GetHartMaxSizeStr(ReqOrRsp side) const {
    CMutexLock lock(m_Mutex);
    const std::int32_t minimum = GetMinCount(side);
    if (minimum == m_maxStructArraySize) {
        return StringPrintf("[%d]", m_maxStructArraySize);
    }
    return StringPrintf("[%d-%d]", minimum, m_maxStructArraySize);
}

const char* CKvHartStructVariable::GetHartRawTypeStr() const {
    return "";
}

std::int32_t CKvHartStructVariable::StructMaxCount() const {
    AlignVarMaxSize();
    return m_maxStructArraySize;
}

CKvHartVariable* CKvHartStructVariable::GetVariableAt(std::int32_t index) {
    CMutexLock lock(m_Mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_members.size()) {
        throw CKvHartRspOvrException();
    }
    return m_members[static_cast<std::size_t>(index)];
}

std::int32_t CKvHartStructVariable::GetNumOfMembers() const {
    CMutexLock lock(m_Mutex);
    return static_cast<std::int32_t>(m_members.size());
}

std::int32_t CKvHartStructVariable::GetHartTypeSize() const {
    // Members of 2 and 4 bytes per element in an array of 10 give (2 + 4) * 10 = 60 bytes.
    return GetStructSize() * m_maxStructArraySize;
}

// ---- members

bool CKvHartStructVariable::IsReachableFrom(const CKvHartVariable* candidate) const {
    // Walks down from the candidate through nested structs, depth first. The seen set stops a
    // member reached by two paths from being expanded twice. It reads m_members of other structs
    // without locking, so the caller must hold the class-wide lock, as GetVariables does.
    std::set<const CKvHartVariable*> seen;
    std::vector<const CKvHartVariable*> pending{candidate};
    while (!pending.empty()) {
        const auto* next = pending.back();
        pending.pop_back();
        if (next == this) {
            return true;
        }
        if (!seen.insert(next).second) {
            continue;
        }
        if (const auto* nested = dynamic_cast<const CKvHartStructVariable*>(next)) {
            pending.insert(pending.end(), nested->m_members.begin(), nested->m_members.end());
        }
    }
    return false;
}

void CKvHartStructVariable::GetVariables() {
    // The map's lock first, then the class-wide one: the one order used everywhere.
    std::optional<CMutexLock> mapLock;
    if (auto* map = GetHartVariableMap()) {
        mapLock.emplace(map->m_Mutex);
    }
    CMutexLock lock(m_Mutex);
    m_members.clear();
    try {
        for (const auto& name : m_memberNames) {
            auto& member = kv::hartcmds::FindInMapOf(*this, name.c_str());
            // Only resolved members can be followed. If A holds B and B holds A, and A resolves
            // first while B is still empty, the loop is caught when B resolves and finds itself
            // below A.
            if (IsReachableFrom(&member)) {
                CKvHartException error(10002);
                error.Format("Struct %s cannot contain itself through its member %s", Name(),
                             name.c_str());
                kv::hartcmds::RaiseLogged(error);
            }
            m_members.push_back(&member);
            // Must come before the minimum counts are set: resizing a plain variable to a new
            // count resets all four of its minimums to that count.
            ResizeVarValue(&member);
            for (const ReqOrRsp side : {kRequestSide, kResponseSide}) {
                if (IsVariableCount(side)) {
                    member.SetMinCount(GetMinCount(side), side);
                }
                if (IsVariableCountFirmware(side)) {
                    member.SetMinCountFirmware(GetMinCountFirmware(side), side);
                }
            }
        }
    } catch (...) {
        // An empty list makes IsAlreadyResolved report false again, so no half-built struct stays
        // behind.
        m_members.clear();
        throw;
    }
}

std::int32_t CKvHartStructVariable::GetStructSize() const {
    CMutexLock lock(m_Mutex);
    std::int32_t size = 0;
    for (const auto* member : m_members) {
        if (member->MaxCount() > 0) {
            // Dividing by the count gives the bytes of one element. Members without elements are
            // skipped, which also avoids dividing by 0. A nested struct takes the same lock again
            // inside GetHartTypeSize, so the lock must allow re-entry by its own thread.
            size += member->GetHartTypeSize() / member->MaxCount();
        }
    }
    return size;
}

void CKvHartStructVariable::ResizeVarValue(CKvHartVariable* member) const {
    if (member == nullptr) {
        return;
    }
    const std::int32_t count = member->MaxCount();
    // Going from a single element to the array size is the normal case and stays silent; a member
    // declared with 4 elements in an array of 10 is logged, then resized all the same.
    if (count != 1 && count != m_maxStructArraySize) {
        CKvLogging::Instance(true)->Log(
            kLogWarn, "Struct Array %s is changing maxcount for variable %s from %d to %d.", Name(),
            member->Name(), count, m_maxStructArraySize);
    }
    member->ResizeVarValue(m_maxStructArraySize);
}

void CKvHartStructVariable::GetMemberNames(std::vector<const char*>& names) const {
    for (const auto& name : m_memberNames) {
        names.push_back(name.c_str());
    }
}

void CKvHartStructVariable::SetMaxStructArraySize(std::int32_t size) {
    m_maxStructArraySize = size;
    // Equal minimums mark the count as fixed, so a smaller minimum has to be set after this call.
    // Members are not resized here but by GetVariables or AlignVarMaxSize.
    SetMinCountReq(size);
    SetMinCountRsp(size);
    SetMinCountReqFirmware(size);
    SetMinCountRspFirmware(size);
}

std::int32_t CKvHartStructVariable::GetLengthFrom(std::int32_t bytes) const {
    const std::int32_t size = GetStructSize();
    // Whole structs only: 20 bytes at 6 per struct give 3. An unresolved struct has size 0 and
    // gives 0.
    return size > 0 ? bytes / size : 0;
}

void CKvHartStructVariable::AlignVarMaxSize() const {
    CMutexLock lock(m_Mutex);
    for (auto* member : m_members) {
        ResizeVarValue(member);
    }
}

bool CKvHartStructVariable::IsAlreadyResolved() const {
    CMutexLock lock(m_Mutex);
    return !m_members.empty();
}

std::vector<CKvHartVariable*> CKvHartStructVariable::Members() const {
    CMutexLock lock(m_Mutex);
    // Returns a copy, so callers can walk it after the lock is released.
    return m_members;
}

bool CKvHartStructVariable::HasMember(const CKvHartVariable* variable) const {
    CMutexLock lock(m_Mutex);
    for (const auto* member : m_members) {
        // Compares addresses of direct members; nested structs are not searched.
        if (member == variable) {
            return true;
        }
    }
    return false;
}
