#include <gtest/gtest.h>

#include <string>

#include "core/BusAddressStartsProcess.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    const char* address;
    bool startsProcess;
};

class BusAddressStartsProcessTest : public testing::TestWithParam<Case> {};

TEST_P(BusAddressStartsProcessTest, Decides) {
    EXPECT_EQ(BusAddressStartsProcess(GetParam().address), GetParam().startsProcess);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusAddressStartsProcessTest,
    testing::Values(
        Case{"Autolaunch", "autolaunch:", true},
        Case{"AutolaunchWithAScope", "autolaunch:scope=*user", true},
        Case{"AutolaunchAfterASocket", "unix:path=/run/user/1000/bus;autolaunch:", true},
        Case{"AutolaunchBeforeASocket", "autolaunch:;unix:path=/run/user/1000/bus", true},
        Case{"AProgramToRun", "unixexec:path=/usr/bin/ssh,argv1=host,argv2=dbus-bridge", true},
        Case{"Launchd", "launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", true},
        Case{"UnixPath", "unix:path=/run/user/1000/bus", false},
        Case{"UnixPathWithAGuid", "unix:path=/tmp/dbus-x,guid=0123456789abcdef0123456789abcdef",
             false},
        Case{"Abstract", "unix:abstract=/tmp/dbus-XXXX", false},
        Case{"Tcp", "tcp:host=127.0.0.1,port=1", false},
        Case{"NonceTcp", "nonce-tcp:host=localhost,port=4711,noncefile=/tmp/n", false},
        Case{"TwoSockets", "unix:path=/a;unix:path=/b", false},
        // Addresses to listen on: libdbus refuses to connect to them.
        Case{"Systemd", "systemd:", false}, Case{"UnixRuntime", "unix:runtime=yes", false},
        // A method is a whole name before the colon, spelt as libdbus spells it.
        Case{"AMethodThatOnlyBeginsSo", "autolaunchd:", false},
        Case{"CapitalLetters", "Autolaunch:", false},
        Case{"AutolaunchAsAValue", "unix:path=/tmp/autolaunch:", false},
        Case{"NoMethod", "autolaunch", false}, Case{"EmptyEntries", ";;unix:path=/a;", false},
        Case{"TheAddressForNoBus", kNoBusAddress, false}, Case{"Empty", "", false}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
