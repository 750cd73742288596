#pragma once
// Builds the request data of a command (and sub-command) from the device variables of a command
// map and unpacks the reply back into them.
//
// Request array: element 0 the data count, then the parent command's request variables (with
// "SubCmdNum", "SubCmdNumEx" and "SubCmdPacketLength" set by the builder) and the sub-command's
// (ending with "RqstPadding" when padded). Reply array: element 0 the byte count, then response
// code, field device status and the response variables; reading starts at the first data byte.
//
// Errors (CKvHartException, logged at ERROR): 10010 undefined command, 10003 a parameter without
// a variable, 10004 a reply too short, 10024 a wrongly echoed sub-command number;
// CKvHartRspOvrException for an index or skip beyond the data. Unread reply bytes give a WARN
// line only. Values read before a failure keep their new contents.
//
// Threading: no lock of its own. Exchanges with sub-commands over one map share the special
// variables and must not run at the same time.

#include <cstdint>

#include "kv/platform/KvVariant.h"

class CHartCmdMap;
class CHartDataFrameVariable;

class CHartDataBuilder {
public:
    CHartDataBuilder() = default;
    explicit CHartDataBuilder(CHartCmdMap* map) : m_map(map) {}
    virtual ~CHartDataBuilder() = default;
    CHartDataBuilder(const CHartDataBuilder&) = default;
    CHartDataBuilder& operator=(const CHartDataBuilder&) = default;

    void SetHartCmdMap(CHartCmdMap* map) { m_map = map; }
    CHartCmdMap* GetHartCmdMap() const { return m_map; }

    // frame is empty (fresh or Reset); afterwards it holds the finalised request.
    void BuildRqstPacketFor(std::int32_t cmd, CHartDataFrameVariable& frame);
    // sub -1: no sub-command part.
    void BuildRqstPacketFor(std::int32_t cmd, std::int32_t sub, CHartDataFrameVariable& frame);
    // The builder's map is a sub-command map.
    void BuildNestedRqstPacketFor(std::int32_t sub, CHartDataFrameVariable& frame);

    void UnpackRspPacketFor(std::int32_t cmd, CHartDataFrameVariable& frame, bool checkExtra);
    void UnpackRspPacketFor(std::int32_t cmd, const KvVariant& reply);
    void UnpackRspPacketFor(std::int32_t cmd, std::int32_t sub, const KvVariant& reply);
    // bytes: the reply from the response code on, count - 1 of them.
    void UnpackRspPacketFor(std::int32_t cmd, std::int32_t sub, std::int32_t count,
                            const std::uint8_t* bytes);
    void UnpackNestedRspPacketFor(std::int32_t sub, const KvVariant& reply);
    // cmd is the sub-command when parentCmd >= 0. The builder keeps its own map afterwards.
    void UnpackRqstPacketFor(std::int32_t cmd, const KvVariant& packet, std::int32_t parentCmd);

private:
    void SetNumber(const char* name, std::int32_t value);
    void AddRequestOf(std::int32_t cmd, CHartDataFrameVariable& frame);

    CHartCmdMap* m_map = nullptr;
};
