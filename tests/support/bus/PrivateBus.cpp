#include "support/bus/PrivateBus.h"

#include <fstream>

namespace grablet::test {

PrivateBus::PrivateBus(const std::string& socketPath) {
    const std::string config = (dir_.path() / "bus.conf").string();
    const std::string listen =
        socketPath.empty() ? "unix:dir=" + dir_.str() : "unix:path=" + socketPath;
    std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>)" << listen << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    daemon_ = std::make_unique<SpawnedProcess>(std::vector<std::string>{
        "dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"});
}

}  // namespace grablet::test
