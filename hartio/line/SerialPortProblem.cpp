#include "kv/hartio/SerialPortProblem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line/ComPortPath.h"
#include "line/SerialLineLock.h"

namespace kv::hartio {

std::string SerialPortProblem(int comPort) {
    const std::string path = ComPortPath(comPort);
    const std::string port = "COM" + std::to_string(comPort) + " (" + path + ")";
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The terminal's exclusive mode refuses a second opener that is not root.
        return errno == EBUSY ? port + " is " + SerialLineHolder(path)
                              : port + ": " + std::strerror(errno);
    }
    SerialLineLock lock;
    const bool free = lock.Acquire(fd, path);
    // Our lock file goes before the device does: meanwhile it would name a live process without
    // the line, which others take for a program about to open it and stay away from.
    lock.Release();
    ::close(fd);
    if (!free) {
        return port + " is " + lock.Error();
    }
    return port + " opens, but does not take the settings of a HART line";
}

}  // namespace kv::hartio
