#pragma once
// Serves a LineSimulator on a serial line: a fresh pseudo-terminal (or a given device) and one
// line thread that reads the master's bytes, writes the devices' answers and, between requests,
// whatever the line emits by itself (burst frames, a second master). With pacing on, replies
// start after the turnaround time and go out at the line's character rate (1200 baud, 11 bits a
// character), all on the platform clock; by default they go out at once.
//
// The line must outlive this object. Start and Stop from one controlling thread; the destructor
// stops and joins the line thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "kv/hartsim/ServiceThread.h"

namespace kv::hartsim {

class LineSimulator;
class SerialPort;

// A typical field device starts its reply this long after a request, well inside the master's
// slave time-out.
constexpr auto kDefaultTurnaround = std::chrono::milliseconds{20};

struct SerialOptions {
    std::string devicePath;  // empty: a new pseudo-terminal
    bool pace = false;
    unsigned baud = 1200;
    unsigned bitsPerCharacter = 11;  // start, 8 data, odd parity, stop
    std::chrono::microseconds turnaround = kDefaultTurnaround;
    // Called on the line thread when the port fails for good (the thread then ends).
    std::function<void(const std::string&)> onFailure;
};

class SerialSimulator {
public:
    SerialSimulator(LineSimulator& line, SerialOptions options);
    ~SerialSimulator();
    SerialSimulator(const SerialSimulator&) = delete;
    SerialSimulator& operator=(const SerialSimulator&) = delete;

    // Opens the port and returns once the line thread serves it. Throws std::system_error when
    // the port cannot be opened.
    void Start();
    void Stop();
    // The path the master opens (valid after Start).
    const std::string& Path() const { return m_path; }
    std::chrono::microseconds CharacterTime() const;
    // How far a test's clock may run before this line has done what it owes the master (a
    // GatedTimeSource's gate): the present time while bytes of either side wait unread (at the
    // master's end: as many as its terminal's minimum count asks for before a read wakes), while
    // the line thread takes in what it read, and while a reply held back has fallen due; the
    // end of the frame going out while one is paced; TimePoint::max() when it owes nothing.
    std::chrono::steady_clock::time_point OwedUntil() const;

private:
    void Run(std::stop_token stop);
    void Serve(std::stop_token stop);
    void Transmit(std::span<const std::uint8_t> bytes, bool afterRequest, std::stop_token stop);
    bool PaceUntil(std::chrono::steady_clock::time_point deadline, std::stop_token stop);
    bool WriteAll(std::span<const std::uint8_t> bytes, std::stop_token stop);
    void Fail(const std::string& what);

    LineSimulator& m_line;
    SerialOptions m_options;
    std::unique_ptr<SerialPort> m_port;
    std::vector<std::unique_ptr<SerialPort>> m_previousPorts;  // lines stopped and started anew
    std::string m_path;
    std::mutex m_paceMutex;  // guards nothing but the pacing waits' condition
    std::condition_variable m_paceCv;
    mutable std::mutex m_portMutex;  // guards m_port against OwedUntil's looks
    // The line thread has read bytes and not yet started (or ended) what it sends in answer.
    std::atomic<bool> m_takingIn{false};
    // When the frame going out now leaves the line (the clock's rep; max while none goes out).
    std::atomic<std::chrono::steady_clock::rep> m_sendingUntil{
        std::chrono::steady_clock::time_point::max().time_since_epoch().count()};
    ServiceThread m_thread;  // last: stopped before the rest goes
};

}  // namespace kv::hartsim
