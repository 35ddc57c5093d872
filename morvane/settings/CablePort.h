#pragma once
// The serial cable's port search (the transfer dialog's TFormProfRecv::FindUsbCablePort): the
// cable's COM port number depends on the computer, so it is looked up among the USB devices
// and written to [Config] "Serial Port" of "QUENTARO.INI" whenever the interface choice
// changes and before every capture.
#include <string>
#include <string_view>
#include <vector>

namespace cableport {

// The product name the cable reports on the USB bus.
inline constexpr std::string_view kCableProduct = "USB Cable for ZENTH QUENTARO";

// The port number of every cable found under the sysfs root, in device order; a device that no
// "COM n" maps to is left out.
std::vector<int> FindCablePorts(const std::string& sysfsRoot);

// Writes the port of the last cable found (under serial::sysfsRoot()) to "Serial Port";
// without a cable, or when the search fails, nothing is written. Returns the port written, 0
// for none.
int FindUsbCablePort();

} // namespace cableport
