#pragma once
// Who a request is addressed to: master role, polling address, multiplexer or wireless-gateway
// route, the stored unique addresses and the broadcast marks. The frame builder, the reply check
// and the transports read it; the server's setters write it. Not thread-safe by itself: the
// server object changes it only from its callers' threads, between requests.

#include <array>
#include <cstdint>
#include <span>

namespace kv::hartio {

using UniqueAddress = std::array<std::uint8_t, 5>;

struct LineAddressing {
    static constexpr int kCommandCount = 256;
    // A mark of exactly this value sends the command to the broadcast address.
    static constexpr std::uint16_t kBroadcastMark = 1;
    static constexpr std::uint16_t kDefaultMark = 0x00FF;
    // Commands that are always marked (read unique identifier by tag / by long tag).
    static constexpr std::array<int, 2> kAlwaysMarked{11, 21};
    static constexpr int kTypedMuxFirst = 1;
    static constexpr int kTypedMuxLast = 5;

    LineAddressing();

    bool primaryMaster = false;
    int pollingAddress = 0;
    // With a wireless gateway, sub-node and loop carry its I/O card and channel.
    int muxNode = 0;
    int muxSubNode = 0;
    int muxLoop = 0;
    bool mux = false;
    bool muxCommand = false;
    int muxType = 0;
    bool passThrough = false;
    UniqueAddress deviceAddress{};
    // The multiplexer's or the gateway's own unique address.
    UniqueAddress muxAddress{};

    // Wireless adapter route, used by the HART-IP framing.
    std::uint8_t adapterCard = 0;
    std::uint8_t adapterChannel = 0;
    UniqueAddress adapterAddress{};
    std::uint8_t deviceLevel = 0;
    bool adapterMaster = true;
    bool adapterPassThrough = true;

    std::uint8_t broadcastSwitch = 0;
    int broadcastListLength = 2;
    std::array<std::uint16_t, kCommandCount> broadcastMarks{};

    bool IsTypedMux() const { return muxType >= kTypedMuxFirst && muxType <= kTypedMuxLast; }
    // Requests go to the multiplexer (gateway) itself rather than to a device behind it.
    bool AddressesMux() const { return mux && muxCommand; }
    // Requests for a device behind an untyped multiplexer or a gateway travel inside command 134.
    bool IsWrappedForm() const { return mux && !muxCommand && !IsTypedMux(); }

    // The stored unique address that long frames carry (and that Connect and SetLongAddress fill).
    UniqueAddress& ChosenAddress() { return AddressesMux() ? muxAddress : deviceAddress; }
    const UniqueAddress& ChosenAddress() const {
        return AddressesMux() ? muxAddress : deviceAddress;
    }

    // The command's mark alone, whatever the broadcast switch says.
    bool IsBroadcastCmd(int command) const;
    // The request builders' decision: switch on and the command marked.
    bool SendsBroadcast(int command) const {
        return broadcastSwitch != 0 && IsBroadcastCmd(command);
    }

    void EnableBroadcastForAll(std::int32_t enable);
    // Marks the listed commands; numbers outside 0..255 have no mark and are skipped.
    void MarkBroadcastCommands(std::span<const std::uint16_t> commands);
};

}  // namespace kv::hartio
