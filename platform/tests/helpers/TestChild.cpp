// A child process for the platform tests. Usage:
//   platform_test_child hold-lock <name>   takes the system lock, prints "locked", then waits
//                                          for standard input to close
//   platform_test_child try-lock <name>    prints "locked" or "busy" at once
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "kv/platform/Locks.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    kv::platform::SystemLock lock(argv[2]);
    if (std::strcmp(argv[1], "try-lock") == 0) {
        std::puts(lock.Acquire(0) ? "locked" : "busy");
        return 0;
    }
    if (std::strcmp(argv[1], "hold-lock") == 0) {
        if (!lock.Acquire(0)) {
            std::puts("busy");
            return 1;
        }
        std::puts("locked");
        std::fflush(stdout);
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        lock.Release();
        return 0;
    }
    return 2;
}
