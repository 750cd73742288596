/*
 * Checks that a device exception carries its code, message and found identity when it is caught as
 * the base type, and that the base class formats messages of different lengths unchanged.
 */
#include "device/CKvHartDeviceException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CKvHartDeviceExceptionTest, StartsWithTheCodeOnly) {
    const CKvHartDeviceException error(5);
    EXPECT_EQ(error.GetErrorCode(), 5);
    EXPECT_EQ(error.GetErrorMessage(), "");
    EXPECT_FALSE(error.IsReported());
    // Zero is the starting value of both identity fields, so without the setters a handler reads
    // 0.
    EXPECT_EQ(error.GetDeviceTypeFound(), 0);
    EXPECT_EQ(error.GetManufacturerIdFound(), 0);
}

TEST(CKvHartDeviceExceptionTest, CarriesTheIdentityAndMessageTheThrowerSets) {
    CKvHartDeviceException error(1);
    // The two numbers fill only the message. The identity fields are separate and have to be set
    // on their own below.
    error.Format("Expected MTL MUX, MfgID=64. typeID 21.; found Mfg= %d, Type=%d", 93, 230);
    error.SetManufacturerIdFound(93);
    error.SetDeviceTypeFound(230);
    try {
        // Throwing copies the object, so message and identity must survive the copy. Catching by
        // reference keeps the derived part, which the cast then reaches.
        throw error;
    } catch (const CKvDbException& caught) {
        const auto* device = dynamic_cast<const CKvHartDeviceException*>(&caught);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetErrorCode(), 1);
        EXPECT_EQ(device->GetErrorMessage(),
                  "Expected MTL MUX, MfgID=64. typeID 21.; found Mfg= 93, Type=230");
        EXPECT_EQ(device->GetManufacturerIdFound(), 93);
        EXPECT_EQ(device->GetDeviceTypeFound(), 230);
    }
}

TEST(CKvHartDeviceExceptionTest, BaseFormattingAsTheStartUpErrorUsesIt) {
    struct Case {
        const char* name;
        CKvDbException error;
        std::string message;
    };
    // A text of exactly the maximum length must come through without losing its last character.
    const std::string longest(CKvDbException::kMaxMessageLength, 'x');
    const Case cases[] = {
        {"ReadyMadeText", CKvDbException(10001, "Missing the command file"),
         "Missing the command file"},
        {"EmptyResult", CKvDbException(10001, "%s", ""), ""},
        {"Longest", CKvDbException(10001, "%s", longest.c_str()), longest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.GetErrorCode(), 10001);
        EXPECT_EQ(c.error.GetErrorMessage(), c.message);
        EXPECT_FALSE(c.error.IsReported());
    }
}

}  // namespace
