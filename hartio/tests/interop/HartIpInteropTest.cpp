// A whole HART-IP session of the server object against hartsim, captured datagram by datagram
// on its way through a loopback relay, written to a pcap file and decoded by tshark: every
// datagram must decode as HART-IP, with nothing malformed and no error-level expert line.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/HartIpServer.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/Paths.h"
#include "kv/platform/Process.h"
#include "server/CKVHartIO.h"
#include "tests/ServerFixture.h"

namespace kv::hartio::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs a session between the server object and the simulator, and has tshark judge the traffic.
// The server connects to the relay's port instead of the simulator's, and the relay's thread
// stores each datagram before passing it on. Once the session is closed, the datagrams are wrapped
// in made-up Ethernet, IPv4 and UDP headers and written to a pcap file in a scratch folder. The
// tshark output is then split into one text per frame and compared with the captured list, index
// by index. Without tshark on the PATH the test is skipped.
constexpr char kLoopback[] = "127.0.0.1";
// The ports the capture file shows: the registered HART-IP port picks the dissector.
constexpr std::uint16_t kCaptureServerPort = 5094;
// The real sockets use other ports; Packet writes this pair into the headers, and their order
// shows the direction.
constexpr std::uint16_t kCaptureClientPort = 50000;
constexpr std::uint32_t kTsharkLimitMs = 60000;

// The time is taken when the relay records the datagram and becomes the frame's time stamp in the
// file.
struct Captured {
    bool toServer = false;
    Bytes bytes;
    std::chrono::system_clock::time_point time;
};

// Stands between the client and hartsim on loopback and records every datagram both ways.
class CaptureRelay {
public:
    // The thread starts last, because Run uses both sockets and the server address. The port is
    // read back with getsockname, since the kernel chose it at the bind.
    explicit CaptureRelay(std::uint16_t serverPort) {
        m_clientSide = Bound();
        m_serverSide = Bound();
        m_server.sin_family = AF_INET;
        m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_server.sin_port = htons(serverPort);
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(m_clientSide, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    // The join comes before the closes: Run would otherwise poll closed descriptors, or ones
    // reused elsewhere. It sees the stop request after one poll timeout, about 10 ms, at the
    // latest when the line is quiet.
    ~CaptureRelay() {
        m_thread.request_stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        ::close(m_clientSide);
        ::close(m_serverSide);
    }
    CaptureRelay(const CaptureRelay&) = delete;
    CaptureRelay& operator=(const CaptureRelay&) = delete;

    std::uint16_t Port() const { return m_port; }
    // Gives a copy taken under the lock, as the relay thread may still be adding to the list.
    std::vector<Captured> Datagrams() const {
        std::lock_guard guard(m_mutex);
        return m_captured;
    }

private:
    static int Bound() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        // The port stays 0, so the kernel picks a free one and parallel runs do not collide.
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        return fd;
    }

    void Run(const std::stop_token& stop) {
        // Bounds what one receive can take: a datagram is recorded and passed on up to 4096 bytes.
        Bytes buffer(4096);
        while (!stop.stop_requested()) {
            pollfd in[2] = {{m_clientSide, POLLIN, 0}, {m_serverSide, POLLIN, 0}};
            // The short timeout exists for the stop request; a timeout and an interrupted poll
            // both just go round again.
            if (::poll(in, 2, 10) <= 0) {
                continue;
            }
            if (in[0].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(m_clientSide, buffer.data(), buffer.size(), 0,
                                             reinterpret_cast<sockaddr*>(&from), &length);
                if (n > 0) {
                    // Noted before the request is passed on, so the answer from the other socket
                    // has an address to go to. A client that changes its port is followed from its
                    // next datagram.
                    m_client = from;
                    // Recorded before it is sent on. A request therefore stands ahead of its
                    // answer in the list, and a datagram the client has received is already
                    // captured when the test asks for the list.
                    Record(true, buffer, n);
                    ::sendto(m_serverSide, buffer.data(), static_cast<std::size_t>(n), 0,
                             reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server);
                }
            }
            if (in[1].revents & POLLIN) {
                const ssize_t n = ::recv(m_serverSide, buffer.data(), buffer.size(), 0);
                if (n > 0) {
                    Record(false, buffer, n);
                    ::sendto(m_clientSide, buffer.data(), static_cast<std::size_t>(n), 0,
                             reinterpret_cast<const sockaddr*>(&m_client), sizeof m_client);
                }
            }
        }
    }
    void Record(bool toServer, const Bytes& buffer, ssize_t n) {
        std::lock_guard guard(m_mutex);
        m_captured.push_back({toServer, Bytes(buffer.begin(), buffer.begin() + n),
                              std::chrono::system_clock::now()});
    }

    int m_clientSide = -1;
    int m_serverSide = -1;
    sockaddr_in m_server{};
    sockaddr_in m_client{};  // the relay thread's own
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;  // guards m_captured
    std::vector<Captured> m_captured;
    std::jthread m_thread;  // last: stopped before the sockets close
};

// ---------------------------------------------------------------------------- pcap file

void Put16(Bytes& out, std::uint16_t v) {  // network order
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutLittle32(std::ofstream& out, std::uint32_t v) {
    // Lowest byte first: the magic number 0xA1B2C3D4 goes out as D4 C3 B2 A1, which tells a reader
    // the byte order of the file's other fields.
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    out.write(bytes, 4);
}

void PutLittle16(std::ofstream& out, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

// The ones' complement sum of the 16-bit words, inverted. The checksum field must be 0 meanwhile.
// For id 1 and 8 bytes of data the words add up to 0x1C338, which folds to 0xC339 and gives
// 0x3CC6.
std::uint16_t IpChecksum(const Bytes& header) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < header.size(); i += 2) {
        sum += static_cast<std::uint32_t>(header[i] << 8 | header[i + 1]);
    }
    // A loop, since folding can carry again: 0x1FFFF becomes 0x10000 and then 1.
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

// Ethernet II, IPv4 and UDP headers around the datagram (UDP checksum 0: none).
Bytes Packet(const Captured& datagram, std::uint16_t id) {
    const std::uint16_t source = datagram.toServer ? kCaptureClientPort : kCaptureServerPort;
    const std::uint16_t target = datagram.toServer ? kCaptureServerPort : kCaptureClientPort;
    Bytes frame(12, 0);  // both MAC addresses
    Put16(frame, 0x0800);
    // Version 4 and a header of five 32-bit words, which is the 20 counted in the total length
    // below.
    Bytes ip{0x45, 0x00};
    Put16(ip, static_cast<std::uint16_t>(20 + 8 + datagram.bytes.size()));
    Put16(ip, id);
    Put16(ip, 0x4000);  // don't fragment
    ip.push_back(64);
    ip.push_back(17);  // UDP
    // The checksum's place, bytes 10 and 11, held at 0 until the whole header is there to be
    // summed.
    Put16(ip, 0);
    ip.insert(ip.end(), {127, 0, 0, 1, 127, 0, 0, 1});
    const std::uint16_t checksum = IpChecksum(ip);
    ip[10] = static_cast<std::uint8_t>(checksum >> 8);
    ip[11] = static_cast<std::uint8_t>(checksum);
    frame.insert(frame.end(), ip.begin(), ip.end());
    Put16(frame, source);
    Put16(frame, target);
    // The UDP length includes its own 8 header bytes but not the IP header.
    Put16(frame, static_cast<std::uint16_t>(8 + datagram.bytes.size()));
    Put16(frame, 0);
    frame.insert(frame.end(), datagram.bytes.begin(), datagram.bytes.end());
    return frame;
}

void WritePcap(const std::filesystem::path& path, const std::vector<Captured>& datagrams) {
    constexpr std::uint32_t kMagic = 0xA1B2C3D4;  // microsecond time stamps
    constexpr std::uint32_t kSnapLength = 65535;
    constexpr std::uint32_t kLinkEthernet = 1;
    // The stream closes when the function returns, so the file is complete before tshark is
    // started on it.
    std::ofstream out(path, std::ios::binary);
    PutLittle32(out, kMagic);
    PutLittle16(out, 2);
    PutLittle16(out, 4);
    PutLittle32(out, 0);  // time zone
    PutLittle32(out, 0);  // accuracy
    PutLittle32(out, kSnapLength);
    PutLittle32(out, kLinkEthernet);
    std::uint16_t id = 1;
    for (const Captured& datagram : datagrams) {
        const Bytes frame = Packet(datagram, id++);
        const auto since = datagram.time.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        // Only the part below a second: 1.25 s is written as 1 and 250000.
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since - seconds);
        PutLittle32(out, static_cast<std::uint32_t>(seconds.count()));
        PutLittle32(out, static_cast<std::uint32_t>(micros.count()));
        // The stored length and the original length, equal because no frame is cut.
        PutLittle32(out, static_cast<std::uint32_t>(frame.size()));
        PutLittle32(out, static_cast<std::uint32_t>(frame.size()));
        out.write(reinterpret_cast<const char*>(frame.data()),
                  static_cast<std::streamsize>(frame.size()));
    }
}

// ---------------------------------------------------------------------------- tshark

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // An unset PATH counts as an empty one, and the program is then reported as not found.
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// The child's standard output and error go to files: it inherits the descriptors as they are
// while it starts.
class OutputTo {
public:
    OutputTo(const std::filesystem::path& out, const std::filesystem::path& err) {
        // Text still buffered would otherwise be written into the decode file after the switch.
        std::fflush(stdout);
        std::fflush(stderr);
        // Duplicates of the real outputs, which the destructor puts back. The test's own output
        // goes to the files as well while this object lives, so its scope should be no longer than
        // the start of the child.
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        Redirect(out, STDOUT_FILENO);
        Redirect(err, STDERR_FILENO);
    }
    ~OutputTo() {
        ::dup2(m_savedOut, STDOUT_FILENO);
        ::dup2(m_savedErr, STDERR_FILENO);
        ::close(m_savedOut);
        ::close(m_savedErr);
    }
    OutputTo(const OutputTo&) = delete;
    OutputTo& operator=(const OutputTo&) = delete;

private:
    static void Redirect(const std::filesystem::path& file, int target) {
        // Close-on-exec holds for this descriptor only; the copy dup2 makes on the target does not
        // have it, so the child inherits that one.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, target);
        ::close(fd);
    }
    int m_savedOut;
    int m_savedErr;
};

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The decode of each frame, split at the "Frame N:" lines.
std::vector<std::string> Frames(const std::string& decode) {
    std::vector<std::string> frames;
    std::istringstream lines(decode);
    std::string line;
    while (std::getline(lines, line)) {
        // Relies on the line starting in the first column; indented detail lines stay with the
        // frame they follow.
        if (line.starts_with("Frame ")) {
            frames.emplace_back();
        }
        // Text ahead of the first frame line is dropped.
        if (!frames.empty()) {
            // getline removes the newline, and the test searches for one in front of the
            // protocol's name.
            frames.back() += line + "\n";
        }
    }
    return frames;
}

// ---------------------------------------------------------------------------- the session

kv::hartsim::DeviceState Device(std::uint8_t manufacturer, std::uint8_t type, std::uint32_t id) {
    kv::hartsim::DeviceState state = kv::hartsim::DefaultDevice(0);
    // These three values reappear in the long addresses CaptureSession gives the server and must
    // agree with them.
    state.manufacturerId = manufacturer;
    state.deviceType = type;
    state.deviceId = id;
    state.coldStart = false;
    return state;
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (kv::platform::TempFolder() / "hartip-interop-XXXXXX").string();
        // mkdtemp fills in the pattern in place. On failure the path stays empty, which the test
        // checks before writing.
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~ScratchFolder() {
        // With an error code the removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Builds and sends one command and gives back its error value alone; the byte count and the status
// are dropped.
std::int16_t Send(CKVHartIO& server, std::uint8_t command) {
    std::int16_t numberBytes = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
    (void)server.BuildCommand(command);
    (void)server.SendCommand(&numberBytes, &error, &status);
    return error;
}

// Gateway, adapter behind it and a device behind the adapter; the gateway and the adapter hold
// each answer back a while, so the session carries delayed responses too.
std::vector<Captured> CaptureSession() {
    kv::hartsim::GatewayOptions slow;
    // The gateway gets a delay of 150 ms, while the options passed along with the adapter set
    // theirs to zero.
    slow.responseDelay = std::chrono::milliseconds{150};
    kv::hartsim::Gateway gateway(slow);
    kv::hartsim::LineSimulator line{kv::hartsim::LineOptions{0, 1}};
    gateway.Install(line, line.AddDevice(Device(0x60, 0x7F, 1)));
    kv::hartsim::GatewayOptions immediate;
    immediate.responseDelay = std::chrono::milliseconds{0};
    gateway.AddAdapter({0, 1}, Device(0x60, 0x22, 2), immediate)
        .AddSubDevice({0, 3}, Device(0x26, 0x33, 0x42));
    kv::hartsim::HartIpServer hartIp(line, kv::hartsim::HartIpServerOptions{0, {}, {}});
    hartIp.Start();
    // Needs the port of the started simulator. Declared after it, the relay is also destroyed
    // first, so its thread ends while the simulator is still there.
    CaptureRelay relay(hartIp.Port());
    {
        // The block gives up this reference to the server object before the captured list is read.
        KvComPtr<CKVHartIO> server = MakeServer();
        EXPECT_EQ(server->Initialize(), S_OK);
        EXPECT_EQ(server->SetHartIPMode(kLoopback, relay.Port()), S_OK);
        // A long address is the low six bits of the manufacturer, the device type and three bytes
        // of id: 0x60, 0x7F and 1 give 20 7F 00 00 01.
        const std::uint8_t gatewayAddress[5] = {0x20, 0x7F, 0x00, 0x00, 0x01};
        const std::uint8_t adapterAddress[5] = {0x20, 0x22, 0x00, 0x00, 0x02};
        const std::uint8_t deviceAddress[5] = {0x26, 0x33, 0x00, 0x00, 0x42};
        server->SetWHGatewayAddress(0, 1, gatewayAddress);
        server->SetWHAdpterAddress(0, 3, adapterAddress);
        server->SetWHCommand(0);
        // Starts at a failing value, so the check below holds only if Connect really sets it to 0.
        std::int16_t error = -1;
        std::int16_t status = 0;
        server->Connect(&error, &status);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(Send(*server, 13), 0);
        server->SetWHCommand(1);
        EXPECT_EQ(Send(*server, 0), 0);
        server->SetWHCommand(2);
        server->SetLongAddress(5, deviceAddress);
        EXPECT_EQ(Send(*server, 13), 0);
        // The explicit close adds the close request and its answer, which the test counts.
        EXPECT_EQ(server->CloseIPConnection(), S_OK);
    }
    return relay.Datagrams();
}

TEST(HartIpInteropTest, AWholeSessionDecodesAsHartIp) {
    if (!OnPath("tshark")) {
        GTEST_SKIP() << "tshark is not installed";
    }
    const std::vector<Captured> datagrams = CaptureSession();
    // Initiate, keep alive, PDUs and close, each answered.
    std::vector<int> ids(4, 0);
    for (const Captured& d : datagrams) {
        // The header takes 8 bytes, with the message id in byte 2. Both checks come before that
        // byte is used as an index into the four counters.
        ASSERT_GE(d.bytes.size(), 8u);
        ASSERT_LT(d.bytes[2], 4);
        ++ids[d.bytes[2]];
    }
    for (int id = 0; id < 4; ++id) {
        SCOPED_TRACE(id);
        // At least a request and its answer for each id; the count does not look at the direction.
        EXPECT_GE(ids[id], 2);
    }

    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const auto pcap = scratch.Path() / "session.pcap";
    const auto out = scratch.Path() / "decode.txt";
    const auto err = scratch.Path() / "errors.txt";
    WritePcap(pcap, datagrams);
    kv::platform::Process tshark;
    {
        // The redirection ends with this block, while the child keeps the files it inherited.
        OutputTo redirect(out, err);
        ASSERT_TRUE(tshark.Start({"tshark", "-r", pcap.string(), "-V"})) << tshark.ErrorText();
    }
    // The output may be read only after the process has ended, or the decode could be cut short.
    ASSERT_TRUE(tshark.Wait(kTsharkLimitMs));
    const std::string decode = ReadText(out);
    ASSERT_EQ(tshark.ExitCode(), 0u) << ReadText(err);

    const auto frames = Frames(decode);
    // One text per datagram; this also keeps the index below valid for both lists.
    ASSERT_EQ(frames.size(), datagrams.size()) << decode;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        // The closing bracket matters: it requires hart_ip to be the last protocol, with no other
        // layer decoded after it.
        EXPECT_NE(frames[i].find("[Protocols in frame: eth:ethertype:ip:udp:hart_ip]"),
                  std::string::npos)
            << frames[i];
        // The newline pins the name to the start of a line, where a protocol's own section begins.
        EXPECT_NE(frames[i].find("\nHART_IP Protocol, "), std::string::npos) << frames[i];
    }
    EXPECT_EQ(decode.find("Malformed"), std::string::npos) << decode;
    // The open parenthesis leaves the match at error severity; warnings and notes pass.
    EXPECT_EQ(decode.find("Expert Info (Error"), std::string::npos) << decode;
}

}  // namespace
}  // namespace kv::hartio::test
