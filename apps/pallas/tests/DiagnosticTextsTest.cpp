// The diagnostic data file texts of the program's library: present, and the open-failure text
// carries exactly one number, since the cause code is put into it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kv/platform/Paths.h"
#include "kv/rc/TextLibrary.h"

namespace kv::pallas::diagnostic_texts_test {

TEST(DiagnosticTextsTest, DataFileTextsArePresent) {
    std::string error;
    const std::unique_ptr<kv::rc::TextLibrary> texts =
        kv::rc::TextLibrary::Open("pallas", kv::platform::ProgramFolder(), error);
    ASSERT_NE(texts, nullptr) << error;
    for (const char* symbol : {"sAP5", "sAP6", "sAP8", "sDG32", "sDG21"}) {
        SCOPED_TRACE(symbol);
        EXPECT_FALSE(texts->Text(symbol).empty());
    }
    const std::string open(texts->Text("sAP5"));
    const std::size_t number = open.find("%d");
    ASSERT_NE(number, std::string::npos);
    EXPECT_EQ(open.find('%', number + 2), std::string::npos) << "one conversion only";
    EXPECT_EQ(open.find('%'), number);
    EXPECT_NE(std::string(texts->Text("sDG32")).find("|*.dgn|"), std::string::npos);
}

}  // namespace kv::pallas::diagnostic_texts_test
