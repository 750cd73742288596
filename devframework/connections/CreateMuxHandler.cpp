/*
 * Turns a multiplexer type number into a newly made connection object. A negative number is first
 * replaced by the type the server holds, then the SoftMux option is applied, and the switch maps
 * what is left.
 */
#include "connections/CreateMuxHandler.h"

#include "connections/CElconMuxConnection.h"
#include "connections/CMTLMuxConnection.h"
#include "connections/MuxServer.h"

namespace {

// The multiplexer type numbers shared by the settings, the command line and the server.
enum MuxType : int {
    kMtlCornerstone = 0,
    kMtlAms = 1,
    kPf2700G = 2,
    kPf2700F = 3,
    kElconUnnamed = 4,
    kSoftMux = 5,
};

}  // namespace

std::unique_ptr<CHartConnection> CreateMuxHandler(int muxType, MuxHandlerMapping mapping) {
    // Resolved before the SoftMux test, so a type 5 that comes from the server follows
    // softMuxAsMtlAms too.
    if (muxType < 0) {
        muxType = kv::devframework::MuxServer::Process().GetMuxType();
    }
    if (muxType == kSoftMux && mapping.softMuxAsMtlAms) {
        return std::make_unique<CMTLAmsMuxConnection>();
    }
    switch (muxType) {
        case kMtlCornerstone:
            return std::make_unique<CMTLMuxConnection>();
        case kPf2700G:
            return std::make_unique<CPFMuxConnection>();
        case kPf2700F:
        case kElconUnnamed:
        case kSoftMux:
            return std::make_unique<CElconMuxConnection>();
        // An unknown number, 9 for example, ends here as well, so the result is not null.
        case kMtlAms:
        default:
            return std::make_unique<CMTLAmsMuxConnection>();
    }
}
