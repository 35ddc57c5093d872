#pragma once
// Stands in for the device search of the Windows management service: which terminal devices
// belong to a USB device of a given product name. Reads sysfs only: every entry of
// <root>/class/tty whose device lies under a USB device (a folder with "idVendor") whose
// "product" text equals the name. The root is a parameter so tests can lay out a tree of their
// own. No Qt.
#include <string>
#include <string_view>
#include <vector>

namespace serial {

// The sysfs root the program searches: $MORVANE_SYSFS_ROOT, else "/sys".
std::string sysfsRoot();

// "/dev/<tty name>" of every terminal device of a USB device named `product`, in the order of
// their names with numbers compared as numbers (ttyUSB2 before ttyUSB10). Nothing on any
// failure; links are never followed out of the root.
std::vector<std::string> findUsbSerialDevices(const std::string& root, std::string_view product);

} // namespace serial
