/*
 * Maps each USB serial device that reports the cable's product name to its COM port number, and
 * stores the number found in the profile setting.
 */
#include "morvane/settings/CablePort.h"

#include "pellivar/Pellivar.h"
#include "platform/serial/CableSearch.h"
#include "platform/serial/ComPorts.h"

namespace cableport {

std::vector<int> FindCablePorts(const std::string& sysfsRoot) {
    std::vector<int> ports;
    for (const std::string& device : serial::findUsbSerialDevices(sysfsRoot, kCableProduct))
        if (const int n = serial::comPortOfDevice(device); n > 0) ports.push_back(n);
    return ports;
}

int FindUsbCablePort() {
    const std::vector<int> ports = FindCablePorts(serial::sysfsRoot());
    // Every cable found writes its number; the last one wins.
    for (int n : ports) set_prof_int("Config", "Serial Port", 10, n, "QUENTARO.INI");
    return ports.empty() ? 0 : ports.back();
}

} // namespace cableport
