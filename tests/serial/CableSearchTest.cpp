/*
 * Checks how the serial cable is found through a sysfs-like tree built in a temporary folder.
 * FakeSysfs lays out USB and built-in terminals with the links the search follows.
 * findUsbSerialDevices returns the /dev paths whose USB product text matches, and cableport turns
 * them into COM numbers: ttyUSBn becomes n + 1 unless a COM setting maps the device.
 * FindUsbCablePort reads the tree named by MORVANE_SYSFS_ROOT and writes the cable's number as the
 * serial port setting. TearDown clears that variable and MORVANE_COM5 so no test sees another's.
 */
#include "morvane/settings/CablePort.h"
#include "pellivar/Pellivar.h"
#include "platform/serial/CableSearch.h"
#include "platform/serial/ComPorts.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Must match the product text whole: a longer or shorter name counts as another product, as
// WithoutACableTheSettingStays shows.
constexpr const char* kCable = "USB Cable for ZENTH QUENTARO";

// A sysfs tree laid out as the kernel does for USB serial devices:
// devices/.../<usb device>/<interface>/<port>/tty/<name>, with class/tty/<name> linking to it
// and its "device" link pointing back at the port.
class FakeSysfs {
public:
    explicit FakeSysfs(std::string root) : root_(std::move(root)) { fs::create_directories(root_ + "/class/tty"); }
    const std::string& root() const { return root_; }

    // busPort names the USB device folder, 1-<busPort>; the product file ends in a newline, which
    // must not stop the match, as FindsTheCableAmongOtherTerminals shows.
    void AddUsbTty(const std::string& name, const std::string& product, int busPort) {
        const std::string dev = root_ + "/devices/pci0000:00/usb1/1-" + std::to_string(busPort);
        writeFile(dev + "/idVendor", "0403\n");
        writeFile(dev + "/idProduct", "6001\n");
        writeFile(dev + "/product", product + "\n");
        const std::string port = dev + "/1-" + std::to_string(busPort) + ":1.0/" + name;
        fs::create_directories(port + "/tty/" + name);
        // From port/tty/<name>/device, going three levels up and back down by name lands on the
        // port folder itself.
        fs::create_directory_symlink("../../../" + name, port + "/tty/" + name + "/device");
        // A relative link, so class/tty/<name> resolves inside the temporary tree.
        fs::create_directory_symlink(fs::relative(port + "/tty/" + name, root_ + "/class/tty"),
                                     root_ + "/class/tty/" + name);
    }
    // A terminal without a USB device above it (a built-in port).
    void AddPlainTty(const std::string& name) {
        const std::string port = root_ + "/devices/platform/serial8250/" + name;
        fs::create_directories(port + "/tty/" + name);
        fs::create_directory_symlink("../../../" + name, port + "/tty/" + name + "/device");
        fs::create_directory_symlink(fs::relative(port + "/tty/" + name, root_ + "/class/tty"),
                                     root_ + "/class/tty/" + name);
    }

private:
    std::string root_;
};

class CableSearchTest : public testsupport::TempFolderTest {
protected:
    void TearDown() override {
        ::unsetenv("MORVANE_SYSFS_ROOT");
        ::unsetenv("MORVANE_COM5");
    }
    std::string Ini() const { return folders.windowsDir() + "/QUENTARO.INI"; }
    FakeSysfs sysfs{folders.makeDir("sys")};
};

TEST_F(CableSearchTest, FindsTheCableAmongOtherTerminals) {
    sysfs.AddPlainTty("ttyS0");
    sysfs.AddUsbTty("ttyUSB0", "FT232R USB UART", 1);
    sysfs.AddUsbTty("ttyUSB2", kCable, 2);
    EXPECT_EQ(serial::findUsbSerialDevices(sysfs.root(), kCable), (std::vector<std::string>{"/dev/ttyUSB2"}));
    // ttyUSB2 gives COM 3; the built-in port and the other product give nothing.
    EXPECT_EQ(cableport::FindCablePorts(sysfs.root()), (std::vector<int>{3}));
}

TEST_F(CableSearchTest, TheLastOfSeveralCablesIsWritten) {
    sysfs.AddUsbTty("ttyUSB10", kCable, 1);
    sysfs.AddUsbTty("ttyUSB2", kCable, 2);
    ::setenv("MORVANE_SYSFS_ROOT", sysfs.root().c_str(), 1);
    // Both devices match; the number returned is 11, from ttyUSB10, not 3 from ttyUSB2.
    EXPECT_EQ(cableport::FindUsbCablePort(), 11);
    // The default of 10 would show if nothing had been written.
    EXPECT_EQ(get_prof_int("Config", "Serial Port", 10, "QUENTARO.INI"), 11);
}

TEST_F(CableSearchTest, WithoutACableTheSettingStays) {
    writeFile(Ini(), "[Config]\r\nSerial Port=2\r\n");
    sysfs.AddUsbTty("ttyUSB0", std::string(kCable) + " X", 1); // a name that goes on is another product
    // A shorter name that the cable's text merely starts with does not match either.
    sysfs.AddUsbTty("ttyUSB1", "USB Cable for ZENTH", 2);
    ::setenv("MORVANE_SYSFS_ROOT", sysfs.root().c_str(), 1);
    EXPECT_EQ(cableport::FindUsbCablePort(), 0);
    // The file is compared byte for byte: a search that finds nothing leaves it untouched.
    EXPECT_EQ(readFile(Ini()), "[Config]\r\nSerial Port=2\r\n");
    // No tree at all is no cable either.
    ::setenv("MORVANE_SYSFS_ROOT", (folders.root() + "/nothing").c_str(), 1);
    EXPECT_EQ(cableport::FindUsbCablePort(), 0);
}

TEST_F(CableSearchTest, ACableOutsideTheUsbNamesNeedsAMapping) {
    sysfs.AddUsbTty("ttyACM0", kCable, 1);
    // ttyACM0 matches but has no default COM number; the COM5 mapping gives it one.
    EXPECT_TRUE(cableport::FindCablePorts(sysfs.root()).empty());
    writeFile(Ini(), "[Config]\r\nCOM5=/dev/ttyACM0\r\n");
    EXPECT_EQ(cableport::FindCablePorts(sysfs.root()), (std::vector<int>{5}));
}

TEST_F(CableSearchTest, LinksOutOfTheTreeAreNotFollowed) {
    // A class entry whose device points at the real sysfs, and one pointing nowhere.
    fs::create_directories(sysfs.root() + "/class/tty/ttyUSB7");
    // Its device link points at the real /sys, and the other entry's link points at nothing;
    // neither yields a device.
    fs::create_directory_symlink("/sys/class/tty/tty0", sysfs.root() + "/class/tty/ttyUSB7/device");
    fs::create_directory_symlink(sysfs.root() + "/missing", sysfs.root() + "/class/tty/ttyUSB8");
    EXPECT_TRUE(serial::findUsbSerialDevices(sysfs.root(), kCable).empty());
}

TEST_F(CableSearchTest, ComNumbersMapToDevicesBySetting) {
    // Without a mapping, COM n is /dev/ttyUSB(n-1); 0 and numbers above kMaxComPort map to no
    // device.
    EXPECT_EQ(serial::comDevicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(serial::comDevicePath(0), "");
    EXPECT_EQ(serial::comDevicePath(serial::kMaxComPort + 1), "");
    writeFile(Ini(), "[Config]\r\nCOM5=/dev/ttyACM1\r\n");
    EXPECT_EQ(serial::comDevicePath(5), "/dev/ttyACM1");
    ::setenv("MORVANE_COM5", "/dev/pts/9", 1);
    // MORVANE_COM5 overrides the INI's COM5 entry.
    EXPECT_EQ(serial::comDevicePath(5), "/dev/pts/9");

    // Back from a device: an explicit mapping first; a ttyUSB whose number is taken maps to none.
    EXPECT_EQ(serial::comPortOfDevice("/dev/pts/9"), 5);
    // ttyUSB4 would be COM 5 by the default rule, but COM 5 is mapped to /dev/pts/9, so it gets 0.
    EXPECT_EQ(serial::comPortOfDevice("/dev/ttyUSB4"), 0);
    EXPECT_EQ(serial::comPortOfDevice("/dev/ttyUSB11"), 12);
    EXPECT_EQ(serial::comPortOfDevice("/dev/ttyUSB999"), 0);
    EXPECT_EQ(serial::comPortOfDevice("/tmp/ttyUSB1"), 0);
    EXPECT_EQ(serial::comPortOfDevice("/dev/ttyUSBx"), 0);
}

} // namespace
