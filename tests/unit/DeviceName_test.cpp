#include "core/DeviceName.h"

#include <gtest/gtest.h>

#include "ShiftJisScope.h"

namespace {

TEST(DeviceName, NamesWindowsTakesForADeviceInAnyFolder) {
    const skivtest::CShiftJisScope shiftJis;
    struct Case {
        const char* pszPath;
        bool bDevice;
    } cases[] = {
        {"aux.png", true},
        {"C:\\pics\\COM1.png", true},
        {"pics/com9.tar.gz", true},
        {"lpt0.bmp", true},
        {"Nul", true},
        {"x\\prn .bmp", true},  // spaces before the extension go
        {"con", true},
        {"C:aux.bmp", true},
        {"conin$", true},
        {"CONOUT$.txt", true},
        {"\\\\.\\COM1", true},
        {"\\\\.\\pipe\\x", true},
        {"aux\\a.bmp", false},  // a folder of that name holds ordinary files
        {"auxiliary.png", false},
        {"com10.png", false},
        {"coma.png", false},
        {"lpt.bmp", false},
        {"a.aux", false},
        {"xcon.bmp", false},
        {"", false},
        {"\\\\?\\C:\\a.bmp", false},
        // 表 ends in the byte of "\": what follows is no name of its own.
        {"\x95\x5C"
         "con.bmp",
         false},
        {"\x95\x5C\\con.bmp", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDeviceName(c.pszPath), c.bDevice) << c.pszPath;
    EXPECT_FALSE(IsDeviceName(nullptr));
}

}  // namespace
