/*
 * Checks which connection class CreateMuxHandler returns for a multiplexer type, with and without
 * the soft multiplexer mapping. A type of 0 or more is decided locally. A negative type is first
 * replaced by the one that the process-wide server reports through GetMuxType, which is why the
 * tests look at the server's recorded calls as well as at the class made. Failure of that query
 * and a missing server both surface as KvComError.
 */
#include "connections/CreateMuxHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "MuxServerFixture.h"
#include "connections/CElconMuxConnection.h"
#include "connections/CMTLMuxConnection.h"
#include "kv/platform/KvComError.h"

namespace kv::devframework::test {
namespace {

class CreateMuxHandlerTest : public MuxServerFixture {};

TEST_F(CreateMuxHandlerTest, EachTypeGetsTheClassOfItsProtocol) {
    // `softMuxMapped`: the class with MuxHandlerMapping::softMuxAsMtlAms, which moves type 5 only.
    struct Case {
        int type;
        // Held by reference because type_info cannot be copied; the objects behind typeid live
        // until the program ends.
        const std::type_info& made;
        const std::type_info& softMuxMapped;
    };
    const Case cases[] = {
        {0, typeid(CMTLMuxConnection), typeid(CMTLMuxConnection)},
        {1, typeid(CMTLAmsMuxConnection), typeid(CMTLAmsMuxConnection)},
        {2, typeid(CPFMuxConnection), typeid(CPFMuxConnection)},
        {3, typeid(CElconMuxConnection), typeid(CElconMuxConnection)},
        {4, typeid(CElconMuxConnection), typeid(CElconMuxConnection)},
        {5, typeid(CElconMuxConnection), typeid(CMTLAmsMuxConnection)},
        {6, typeid(CMTLAmsMuxConnection), typeid(CMTLAmsMuxConnection)},
        {7, typeid(CMTLAmsMuxConnection), typeid(CMTLAmsMuxConnection)},
        {255, typeid(CMTLAmsMuxConnection), typeid(CMTLAmsMuxConnection)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto connection = CreateMuxHandler(c.type);
        ASSERT_NE(connection, nullptr);
        // The pointer must be dereferenced: only then does typeid yield the class of the object
        // made instead of the declared pointer type.
        EXPECT_EQ(typeid(*connection), c.made);
        const auto mapped = CreateMuxHandler(c.type, MuxHandlerMapping{true});
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(typeid(*mapped), c.softMuxMapped);
    }
    EXPECT_TRUE(Server().calls.empty());  // a known type asks nothing
}

TEST_F(CreateMuxHandlerTest, ANegativeTypeAsksTheServerAndKeepsTheMapping) {
    // Type 5 is the one type whose class depends on the mapping, so it shows that the option still
    // applies to a type that came from the server.
    Server().muxType = 5;
    const auto connection = CreateMuxHandler(-1, MuxHandlerMapping{true});
    EXPECT_EQ(Server().calls, (std::vector<std::string>{"GetMuxType"}));
    EXPECT_EQ(typeid(*connection), typeid(CMTLAmsMuxConnection));
}

TEST_F(CreateMuxHandlerTest, ANegativeTypeAsksTheServer) {
    for (const int held : {0, 2, 4}) {
        SCOPED_TRACE(held);
        // The call list below must hold exactly one entry, so calls from the previous pass must
        // not remain.
        Fresh();
        Server().muxType = held;
        const auto connection = CreateMuxHandler(-1);
        EXPECT_EQ(Server().calls, (std::vector<std::string>{"GetMuxType"}));
        // The second handler is made from a known type and serves as the reference for the class.
        EXPECT_EQ(typeid(*connection), typeid(*CreateMuxHandler(held)));
    }
}

TEST_F(CreateMuxHandlerTest, AFailedQueryCreatesNothing) {
    Server().failing = {"GetMuxType"};
    EXPECT_THROW((void)CreateMuxHandler(-1), KvComError);
}

TEST(CreateMuxHandlerWithoutServerTest, ANegativeTypeWithoutServerRaisesEPointer) {
    // This test has no server fixture, so it removes the process-wide server itself to be
    // independent of tests that ran before it.
    SetProcessHartIO(nullptr);
    try {
        (void)CreateMuxHandler(-1);
        // Without this line the test would pass if no exception came at all.
        FAIL() << "no error";
    } catch (const KvComError& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

}  // namespace
}  // namespace kv::devframework::test
