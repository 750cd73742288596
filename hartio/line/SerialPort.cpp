#include "line/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kv::hartio {

namespace {

struct BaudCode {
    int baud;
    speed_t code;
};

constexpr std::array<BaudCode, 12> kBaudCodes{{
    {300, B300},
    {600, B600},
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
}};

// A character on the line: start bit, 8 data bits, parity, stop bit.
constexpr long kBitsPerCharacter = 11;
// What a write may take beyond its bytes' time on the wire before the port counts as failed.
constexpr long kWriteSlackMs = 1000;

bool FindBaud(int baud, speed_t& code) {
    for (const BaudCode& entry : kBaudCodes) {
        if (entry.baud == baud) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

class IoctlLineControl final : public LineControl {
public:
    bool Set(int fd, Line line, bool on) override {
        int bits = line == Line::Rts ? TIOCM_RTS : TIOCM_DTR;
        return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    }
};

}  // namespace

std::shared_ptr<LineControl> SystemLineControl() {
    return std::make_shared<IoctlLineControl>();
}

SerialPort::SerialPort(std::shared_ptr<LineControl> control) : m_control(std::move(control)) {}

SerialPort::~SerialPort() {
    Close();
}

SerialPort::OpenResult SerialPort::Open(const std::string& path, const PortSettings& settings) {
    Close();
    m_error.clear();
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = path + ": " + std::strerror(errno);
        return OpenResult::NotOpened;
    }
    // Not shared: a second program on the same modem would interleave its frames with ours.
    if (::ioctl(m_fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
        m_error = path + ": " + std::strerror(errno);
        Close();
        return OpenResult::NotOpened;
    }
    if (!LockLine(path)) {
        return OpenResult::NotOpened;
    }
    m_settings = settings;
    return ApplySettings(settings) ? OpenResult::Opened : OpenResult::SettingsRefused;
}

bool SerialPort::LockLine(const std::string& path) {
    // The terminal's exclusive mode does not bind root; the lock binds every program.
    if (m_lock.Acquire(m_fd, path)) {
        return true;
    }
    m_error = path + " is " + m_lock.Error();
    Close();
    return false;
}

bool SerialPort::ApplySettings(const PortSettings& settings) {
    speed_t speed = B0;
    if (!FindBaud(settings.baudRate, speed)) {
        return false;
    }
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS | HUPCL);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    if (settings.hartFraming) {
        tio.c_cflag |= PARENB | PARODD;
        tio.c_iflag |= INPCK;
    }
    // Reads return at once with what has arrived (the descriptor does not block), and a poll
    // reports the port readable from its first byte on.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    m_readMinimum = 1;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) {
        return false;
    }
    if (::tcsetattr(m_fd, TCSANOW, &tio) == 0) {
        return true;
    }
    // A pseudo-terminal has no parity to generate: the first set-up drops the bit silently,
    // later ones refuse it. It carries the same bytes without, so it gets them without; a real
    // UART (one with modem lines) that refuses stays refused.
    if (!settings.hartFraming || HasModemLines()) {
        return false;
    }
    tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    tio.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    return ::tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

bool SerialPort::HasModemLines() const {
    int bits = 0;
    return ::ioctl(m_fd, TIOCMGET, &bits) == 0;
}

void SerialPort::Close() {
    if (m_fd >= 0) {
        // The exclusive mark stays with the terminal while anyone else holds it open (a
        // simulator keeps its pseudo-terminal open): drop it, or nobody could open it again.
        (void)::ioctl(m_fd, TIOCNXCL);
        m_lock.Release();
        ::close(m_fd);
        m_fd = -1;
    }
    m_gone = false;
}

std::ptrdiff_t SerialPort::Read(std::span<std::uint8_t> out) {
    if (m_fd < 0 || m_gone) {
        return -1;
    }
    if (out.empty()) {
        return 0;
    }
    const ssize_t n = ::read(m_fd, out.data(), out.size());
    if (n > 0) {
        return n;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return 0;
    }
    // Nothing is what a quiet line gives, and what a hung-up one gives for ever.
    const int error = n < 0 ? errno : 0;
    if (Vanished(error)) {
        GiveUpLock();
        return -1;
    }
    return n < 0 ? -1 : 0;
}

bool SerialPort::Write(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0 || m_gone) {
        return false;
    }
    const bool toggle = m_settings.rts == RtsMode::Toggle;
    if (toggle) {
        SetLine(LineControl::Line::Rts, true);
    }
    const bool written = WriteAll(bytes) && ::tcdrain(m_fd) == 0;
    const int error = written ? 0 : errno;
    if (toggle) {
        SetLine(LineControl::Line::Rts, false);
    }
    if (!written && Vanished(error)) {
        GiveUpLock();
    }
    return written;
}

bool SerialPort::Vanished(int error) const {
    if (error == EIO || error == ENXIO || error == ENODEV) {
        return true;
    }
    pollfd line{m_fd, 0, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & POLLHUP) != 0;
}

void SerialPort::GiveUpLock() {
    // The device is gone (unplugged, its far end closed) while the port stays open until its
    // owner closes it: its name may be handed to another device meanwhile, which our lock
    // must not keep from anyone. Without the lock the port carries nothing more (a line that
    // comes back may be another program's by then): every read and write fails, so the owner
    // reopens it, which takes the lock again.
    m_lock.Release();
    (void)::flock(m_fd, LOCK_UN);
    m_gone = true;
}

bool SerialPort::WriteAll(std::span<const std::uint8_t> bytes) {
    const long wireMs = static_cast<long>(bytes.size()) * kBitsPerCharacter * 1000 /
                        (m_settings.baudRate > 0 ? m_settings.baudRate : 1);
    const long limitMs = wireMs + kWriteSlackMs;
    long waitedMs = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // The driver's queue is full: wait for room, but not for ever.
        constexpr int kSliceMs = 10;
        if (waitedMs >= limitMs) {
            return false;
        }
        pollfd out{m_fd, POLLOUT, 0};
        ::poll(&out, 1, kSliceMs);
        waitedMs += kSliceMs;
    }
    return true;
}

void SerialPort::SetReadMinimum(std::size_t bytes) {
    // With no inter-character time set, the terminal's minimum count is what a poll waits for;
    // a read of the non-blocking descriptor still takes whatever is there. 0 and 1 both mean
    // the first byte; 0 is the setting the port was opened with.
    constexpr std::size_t kMostBytes = 255;
    bytes = std::clamp<std::size_t>(bytes, 1, kMostBytes);
    if (m_fd < 0 || m_gone || bytes == m_readMinimum) {
        return;
    }
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        return;
    }
    tio.c_cc[VMIN] = static_cast<cc_t>(bytes == 1 ? 0 : bytes);
    tio.c_cc[VTIME] = 0;
    // A port that refuses keeps waking for each byte, which costs time but loses nothing.
    if (::tcsetattr(m_fd, TCSANOW, &tio) == 0) {
        m_readMinimum = bytes;
    }
}

void SerialPort::PurgeReceive() {
    if (m_fd >= 0) {
        ::tcflush(m_fd, TCIFLUSH);
    }
}

void SerialPort::PurgeBoth() {
    if (m_fd >= 0) {
        ::tcflush(m_fd, TCIOFLUSH);
    }
}

void SerialPort::SetLine(LineControl::Line line, bool on) {
    if (m_fd >= 0 && m_control) {
        (void)m_control->Set(m_fd, line, on);
    }
}

}  // namespace kv::hartio
