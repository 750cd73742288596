#pragma once
// The simulator's end of a serial line: a fresh pseudo-terminal pair (the master program opens
// the slave side, whose path Path() gives) or a given serial device. Both are set to raw 8O1 at
// 1200 baud, non-blocking. Move-only; closes its descriptors.

#include <string>

namespace kv::hartsim {

class SerialPort {
public:
    // Throw std::system_error when the port cannot be opened or set up.
    static SerialPort OpenPseudoTerminal();
    static SerialPort OpenDevice(const std::string& path);

    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // The descriptor the simulator reads and writes.
    int Fd() const { return m_fd; }
    // The path the master opens.
    const std::string& Path() const { return m_path; }
    // Our own descriptor of the pseudo-terminal's slave side (-1 for a device): what lies in its
    // input is what the master has not read yet.
    int FarEndFd() const { return m_keepOpenFd; }
    // Closes our end of the line: the master program sees it vanish and its path is gone. Our
    // descriptor of the slave side stays open until this object goes, so the system cannot give
    // the pseudo-terminal's number (and path) to another line, of this process or another,
    // while a master may still open it.
    void CloseLine();

private:
    SerialPort(int fd, int keepOpenFd, std::string path);
    void Close();

    int m_fd = -1;
    // Our own descriptor of the pty slave: while it is open the master side never sees a hang-up
    // between the clients that open and close the slave.
    int m_keepOpenFd = -1;
    std::string m_path;
};

// Whether bytes lie unread in the input of the terminal whose descriptor `fd` is, counting bytes
// its other side wrote that the kernel has not yet handed over to the input.
bool UnreadInput(int fd);

// Whether bytes lie in the input of the terminal whose descriptor `fd` is (a pseudo-terminal's
// slave side) that its reader can see: one that sets a minimum count (raw input, no
// inter-character time) is not woken before that many bytes have come, and until then nothing
// lies unread for it.
bool UnreadByReader(int fd);

}  // namespace kv::hartsim
