#pragma once
// Which terminal device stands for "COM n". The design names its serial ports by number; here
// the number maps to a device path through a setting:
//   1. the environment variable MORVANE_COM<n> (for tests and one-off runs), else
//   2. the key "COM<n>" in section [Config] of the machine settings "QUENTARO.INI"
//      (for example "COM3=/dev/ttyUSB0"), else
//   3. "/dev/ttyUSB<n-1>", the name Linux gives the n-th USB serial adapter.
// The reverse mapping turns a device found in sysfs back into its port number. No Qt.
#include <string>

namespace serial {

inline constexpr int kMaxComPort = 256;

// The device path of "COM n"; empty for a number outside 1 to kMaxComPort.
std::string comDevicePath(int n);
// The port number whose device path is `devicePath` (compared as given and by its real path):
// an explicit mapping of the environment or the settings first, else ttyUSB<k> gives k + 1
// unless another number maps to it explicitly. 0 when no number maps to it.
int comPortOfDevice(const std::string& devicePath);

} // namespace serial
