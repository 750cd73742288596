#pragma once
// A server for the framework's tests: records the calls the device object, its link and the
// timings holder make, and answers from a script. Packet sends answer with the next queued
// reply (S_OK, status 1, response word 0 and no data when none is queued). One thread, except
// that a reply's hook runs on the sending thread while the call is in progress.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "StubHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"

namespace kv::devframework::test {

struct PacketReply {
    HRESULT result = S_OK;
    // False: the block is left as it was (the server's command lock does not exist).
    bool touchBlock = true;
    std::int32_t status = 1;
    std::int32_t rspWord = 0;
    // Data bytes after the response code and device status; sent back only for a usable reply.
    std::vector<std::uint8_t> data;
    // Runs while the request is with the server.
    std::function<void()> during;
};

struct SentPacket {
    int cmd = 0;
    std::vector<std::uint8_t> request;  // element 0 the data count
    std::int32_t showErrorsSeen = 0;
};

class RecordingHartIO final : public StubHartIO {
public:
    std::deque<PacketReply> replies;
    std::vector<SentPacket> packets;

    // Connect: the error and status it reports, its result, and the command-0 data bytes the
    // reader then hands out (GetChar, GetInt3).
    std::int16_t connectError = 0;
    std::int16_t connectStatus = 0;
    HRESULT connectResult = S_OK;
    std::vector<std::uint8_t> identity;
    std::vector<std::string> connectTags;
    int connects = 0;
    int cancels = 0;

    std::vector<int> delays;
    std::vector<int> slaveTimeOuts;
    HRESULT delayResult = S_OK;
    HRESULT slaveTimeOutResult = S_OK;

    HRESULT SendCommandPacketEx(int nCmd, const KvVariant& reqData, KvVariant* rspData,
                                CmdCtrlBlock* block) override {
        SentPacket sent{nCmd, reqData.Array<std::uint8_t>(), block->m_ShowErrors};
        packets.push_back(sent);
        PacketReply reply;
        if (!replies.empty()) {
            reply = std::move(replies.front());
            replies.pop_front();
        }
        if (reply.during) {
            reply.during();
        }
        if (reply.touchBlock && SUCCEEDED(reply.result)) {
            block->m_Cmd = nCmd;
            block->m_Status = reply.status;
            block->m_RspWord = reply.rspWord;
            if (block->IsResponseOk()) {
                std::vector<std::uint8_t> bytes{
                    static_cast<std::uint8_t>(reply.data.size() + 2),
                    static_cast<std::uint8_t>((reply.rspWord >> 8) & 0xFF),
                    static_cast<std::uint8_t>(reply.rspWord & 0xFF)};
                bytes.insert(bytes.end(), reply.data.begin(), reply.data.end());
                *rspData = KvVariant(std::move(bytes));
            }
        }
        return reply.result;
    }

    HRESULT Connect(std::int16_t* nError, std::int16_t* nStatus) override {
        ++connects;
        *nError = connectError;
        *nStatus = connectStatus;
        m_read = 0;
        return connectResult;
    }
    HRESULT ConnectByTag(std::int16_t* nError, std::int16_t* nStatus,
                         const std::string& tag) override {
        connectTags.push_back(tag);
        return Connect(nError, nStatus);
    }
    HRESULT GetChar(std::uint8_t* nValue) override {
        *nValue = Next();
        return S_OK;
    }
    HRESULT GetInt3(std::int32_t* nValue) override {
        std::int32_t value = 0;
        for (int i = 0; i < 3; ++i) {
            value = (value << 8) | Next();
        }
        // Sign-extended from bit 23, as the server's reader does.
        *nValue = (value & 0x800000) != 0 ? value | ~0xFFFFFF : value;
        return S_OK;
    }
    HRESULT CancelCurrentCommand() override {
        ++cancels;
        return S_OK;
    }
    HRESULT SetFDMRsp21Delay(int time) override {
        delays.push_back(time);
        return delayResult;
    }
    HRESULT SetSlaveTimeOut(int slaveTimeOut) override {
        slaveTimeOuts.push_back(slaveTimeOut);
        return slaveTimeOutResult;
    }

private:
    std::uint8_t Next() { return m_read < identity.size() ? identity[m_read++] : 0; }

    std::size_t m_read = 0;
};

}  // namespace kv::devframework::test
