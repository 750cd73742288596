#pragma once
// One instance of T per module: the program and each shared library that compiles T have their
// own, each with its own settings. Instance is hidden from the dynamic linker for that reason;
// without it the program's copy would stand in for the library's. The definitions live beside
// T's own (one per T).

#define KV_MODULE_LOCAL __attribute__((visibility("hidden")))

template <class T>
class Singleton {
public:
    // The instance of this module; created when none exists and create is true, else null.
    // Creation is not locked: the first use must happen before a second thread uses it.
    KV_MODULE_LOCAL static T* Instance(bool create = true);

protected:
    Singleton() = default;
    ~Singleton() = default;
};

// Deletes the module's instance of T, if any, when the module unloads.
template <class T>
class CSingletonObjMgr {
public:
    CSingletonObjMgr() = default;
    KV_MODULE_LOCAL ~CSingletonObjMgr();
    CSingletonObjMgr(const CSingletonObjMgr&) = delete;
    CSingletonObjMgr& operator=(const CSingletonObjMgr&) = delete;
};
