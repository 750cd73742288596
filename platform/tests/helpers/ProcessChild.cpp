// Child program of the process and single-instance tests. Each mode does one thing and tells
// the test what it saw through its exit code or a file:
//   exit <code>                      ends with <code>
//   raise <signal>                   ends by the signal
//   cwd <file>                       writes its current folder into <file> (a relative <file>
//                                    lands in that folder)
//   args <file> <arg>...             writes each <arg> followed by a line feed into <file>
//   waitlock <file> <code>           blocks until it holds an flock on <file>, then ends with
//   <code> instance <name> [<fifo> <file>]  ends with 3 when another instance of <name> runs and 4
//   when
//                                    the lock cannot be used; as the first instance, with <fifo>
//                                    and <file> given, writes one byte into <fifo>, then blocks
//                                    on an flock of <file> before it ends with 0

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kv/platform/SingleInstance.h"

namespace {

constexpr int kUsage = 2;
constexpr int kAnotherInstance = 3;
constexpr int kLockUnusable = 4;
constexpr int kFileError = 5;

int BlockOnLock(const char* file) {
    const int fd = ::open(file, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 0 : kFileError;
}

int WriteArgs(int argc, char** argv) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) {
        out << argv[i] << '\n';
    }
    return out ? 0 : kFileError;
}

int Instance(int argc, char** argv) {
    const kv::platform::SingleInstance instance(argv[2]);
    if (instance.AnotherInstanceRuns()) {
        return kAnotherInstance;
    }
    if (!instance.IsFirstInstance()) {
        return kLockUnusable;
    }
    if (argc < 5) {
        return 0;
    }
    const int fifo = ::open(argv[3], O_WRONLY | O_CLOEXEC);
    const char ready = 'R';
    if (fifo < 0 || ::write(fifo, &ready, 1) != 1) {
        return kFileError;
    }
    ::close(fifo);
    return BlockOnLock(argv[4]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return kUsage;
    }
    const std::string mode = argv[1];
    if (mode == "exit") {
        return std::atoi(argv[2]);
    }
    if (mode == "raise") {
        std::raise(std::atoi(argv[2]));
        return kUsage;
    }
    if (mode == "cwd") {
        std::ofstream out(argv[2], std::ios::binary);
        out << std::filesystem::current_path().string();
        return out ? 0 : kFileError;
    }
    if (mode == "args") {
        return WriteArgs(argc, argv);
    }
    if (mode == "waitlock" && argc >= 4) {
        return BlockOnLock(argv[2]) == 0 ? std::atoi(argv[3]) : kFileError;
    }
    if (mode == "instance") {
        return Instance(argc, argv);
    }
    return kUsage;
}
