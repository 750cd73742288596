#pragma once
// The serial port the IO thread talks to a HART modem through: termios, raw 8 data bits with odd
// parity for HART framing (no parity for boot-loader traffic), 1 stop bit, reads that return at
// once with whatever has arrived. The modem lines go through a LineControl, so tests can see
// RTS and DTR where a pseudo-terminal has none.
//
// Used by the IO thread and by OpenComPort/CloseComPort, always under the server's port mutex.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "line/SerialLineLock.h"

namespace kv::hartio {

// Drives one modem line of an open port. A device without modem lines (a pseudo-terminal)
// refuses; the port then goes on without them.
class LineControl {
public:
    enum class Line { Rts, Dtr };

    virtual ~LineControl() = default;
    // False when the device refuses the request.
    virtual bool Set(int fd, Line line, bool on) = 0;
};

// The modem-status ioctls of the kernel.
std::shared_ptr<LineControl> SystemLineControl();

// How RTS behaves: low while a multiplexer is attached, high for the ISP adapter, and otherwise
// raised for each transmission only (the modem keys its carrier on it).
enum class RtsMode { Off, On, Toggle };

struct PortSettings {
    int baudRate = 1200;
    bool hartFraming = true;  // odd parity
    RtsMode rts = RtsMode::Toggle;
    bool dtr = true;
};

class SerialPort {
public:
    enum class OpenResult { Opened, NotOpened, SettingsRefused };

    explicit SerialPort(std::shared_ptr<LineControl> control);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device exclusively and applies the settings. A port whose settings are refused
    // stays open (the caller decides); an unsupported baud rate counts as refused. The line is
    // locked for as long as it is open (SerialLineLock); one another program holds is not
    // opened, and Error() names the holder.
    OpenResult Open(const std::string& path, const PortSettings& settings);
    // Why the last Open failed ("/dev/ttyS0: Permission denied"); empty after a success.
    const std::string& Error() const { return m_error; }
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // A read or write found the line gone (hung up, its device removed): it carries nothing
    // until it is closed and opened again.
    bool IsGone() const { return m_fd >= 0 && m_gone; }
    // The open port's descriptor, for a wait on it (-1 when closed); reads go through Read.
    int Descriptor() const { return m_fd; }

    // What has arrived, at most out.size() bytes; 0 when nothing has, -1 when the read failed.
    // A line found gone here or in Write (hung up, its device removed) gives up its lock at
    // once; the port stays open until closed, but every read and write on it fails from then
    // on, so its owner learns of the loss and opens it again (which locks it again).
    std::ptrdiff_t Read(std::span<std::uint8_t> out);
    // Writes all bytes and waits until they have left the port (RTS raised around them in toggle
    // mode). False when the port failed or did not take them within the time they need.
    bool Write(std::span<const std::uint8_t> bytes);
    // How many bytes must have come before the port counts as readable to a poll (1..255; at
    // most 255 are asked for): the IO thread then sleeps through the characters of a frame
    // whose rest it knows instead of waking for each. Reads still return at once with whatever
    // has come. The terminal is set only when the number changes.
    void SetReadMinimum(std::size_t bytes);
    void PurgeReceive();
    void PurgeBoth();
    // The modem lines as the settings ask; a refusal is not an error (see LineControl).
    void SetLine(LineControl::Line line, bool on);

private:
    bool LockLine(const std::string& path);
    bool ApplySettings(const PortSettings& settings);
    bool HasModemLines() const;
    bool WriteAll(std::span<const std::uint8_t> bytes);
    // Whether the line is gone, after a read or write that failed with `error` (0: a read
    // that found nothing).
    bool Vanished(int error) const;
    void GiveUpLock();

    std::shared_ptr<LineControl> m_control;
    int m_fd = -1;
    SerialLineLock m_lock;
    bool m_gone = false;  // found gone: its lock given up, it carries nothing until reopened
    std::string m_error;
    PortSettings m_settings;
    std::size_t m_readMinimum = 1;  // as the terminal has it
};

}  // namespace kv::hartio
