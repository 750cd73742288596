/*
 * Creates the recursive platform mutex it owns and frees it on destruction.
 */
#include "kv/hartcmds/support/CKvMutex.h"

#include "kv/platform/Locks.h"

CKvMutex::CKvMutex() : m_mutex(std::make_unique<kv::platform::RecursiveMutex>()) {}

CKvMutex::~CKvMutex() = default;
