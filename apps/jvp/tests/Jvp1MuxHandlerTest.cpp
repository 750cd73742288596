#include <gtest/gtest.h>

#include <typeinfo>

#include "MuxServerFixture.h"
#include "connections/CElconMuxConnection.h"
#include "connections/CMTLMuxConnection.h"
#include "connections/CreateMuxHandler.h"
#include "server/HartServerSetup.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::jvp1_mux_handler_test {
namespace {

class Jvp1MuxHandlerTest : public kv::devframework::test::MuxServerFixture {};

// The program's start-up takes the framework's factory; each type gets its protocol's handler,
// and a negative type takes the server's (a negative answer falls to the last row).
TEST_F(Jvp1MuxHandlerTest, EachMultiplexerTypeGetsItsHandlerClass) {
    ASSERT_FALSE(Jvp1Startup::ServerOptions().createMuxHandler) << "the framework's factory";
    struct Case {
        const char* name;
        int type;
        int serverType;  // what GetMuxType answers for a negative type
        const std::type_info& made;
    };
    const Case cases[] = {
        {"server answers -1", -1, -1, typeid(CMTLAmsMuxConnection)},
        {"server answers 3", -1, 3, typeid(CElconMuxConnection)},
        {"0 MTL-Cornerstone", 0, 0, typeid(CMTLMuxConnection)},
        {"1 MTL-AMS", 1, 0, typeid(CMTLAmsMuxConnection)},
        {"2 PF-2700G", 2, 0, typeid(CPFMuxConnection)},
        {"3 PF-2700F", 3, 0, typeid(CElconMuxConnection)},
        {"4", 4, 0, typeid(CElconMuxConnection)},
        {"5 SoftMux", 5, 0, typeid(CElconMuxConnection)},
        {"6", 6, 0, typeid(CMTLAmsMuxConnection)},
        {"7", 7, 0, typeid(CMTLAmsMuxConnection)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Server().muxType = c.serverType;
        const auto handler = CreateMuxHandler(c.type);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(typeid(*handler), c.made);
        EXPECT_EQ(Server().calls.empty(), c.type >= 0) << "only a negative type asks the server";
    }
}

}  // namespace
}  // namespace kv::jvp::jvp1_mux_handler_test
