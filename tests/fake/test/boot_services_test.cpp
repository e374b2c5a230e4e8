#include <gtest/gtest-spi.h>

#include "tests/fake/firmware_test.h"

using BootServicesTest = FirmwareTest;

TEST_F(BootServicesTest, Starts) { EXPECT_NE(BootServices(), nullptr); }
