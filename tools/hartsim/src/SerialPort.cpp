#include "kv/hartsim/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace kv::hartsim {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Raw bytes both ways (no echo, no line editing, no CR/LF translation), 8 data bits with odd
// parity at 1200 baud as on a HART modem line.
void MakeRaw(int fd, const std::string& name) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        ThrowErrno("tcgetattr " + name);
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD | PARENB | PARODD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B1200);
    cfsetospeed(&tio, B1200);
    if (tcsetattr(fd, TCSANOW, &tio) == 0) {
        return;
    }
    // A pseudo-terminal has no parity to generate and, once set up, refuses a parity request;
    // raw 8N1 carries the same bytes.
    tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        ThrowErrno("tcsetattr " + name);
    }
}

// The bytes in the input of terminal `fd`. What the other side wrote reaches the input only
// when a kernel worker next runs, which on a loaded machine can be long after the write; a poll
// waits for the hand-over first, so bytes on their way are counted too.
int QueuedInput(int fd) {
    pollfd look{fd, POLLIN, 0};
    int queued = 0;
    if (fd < 0 || poll(&look, 1, 0) < 0 || ioctl(fd, FIONREAD, &queued) != 0) {
        return 0;
    }
    return queued;
}

}  // namespace

SerialPort SerialPort::OpenPseudoTerminal() {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno("posix_openpt");
    }
    SerialPort port(fd, -1, {});
    char name[128];
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        ThrowErrno("pseudo-terminal set-up");
    }
    port.m_path = name;
    port.m_keepOpenFd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (port.m_keepOpenFd < 0) {
        ThrowErrno("open " + port.m_path);
    }
    // The slave's settings are what a client that does not set its own gets.
    MakeRaw(port.m_keepOpenFd, port.m_path);
    return port;
}

SerialPort SerialPort::OpenDevice(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno("open " + path);
    }
    SerialPort port(fd, -1, path);
    MakeRaw(fd, path);
    return port;
}

SerialPort::SerialPort(int fd, int keepOpenFd, std::string path)
    : m_fd(fd), m_keepOpenFd(keepOpenFd), m_path(std::move(path)) {}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_keepOpenFd(std::exchange(other.m_keepOpenFd, -1)),
      m_path(std::move(other.m_path)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_keepOpenFd = std::exchange(other.m_keepOpenFd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

SerialPort::~SerialPort() { Close(); }

void SerialPort::CloseLine() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

void SerialPort::Close() {
    for (int* fd : {&m_keepOpenFd, &m_fd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

bool UnreadInput(int fd) { return QueuedInput(fd) > 0; }

bool UnreadByReader(int fd) {
    const int queued = QueuedInput(fd);
    if (queued <= 0) {
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0 || (tio.c_lflag & ICANON) != 0 || tio.c_cc[VTIME] != 0) {
        return true;
    }
    return queued >= std::max<int>(tio.c_cc[VMIN], 1);
}

}  // namespace kv::hartsim
