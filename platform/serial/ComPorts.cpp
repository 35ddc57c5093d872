/*
 * Maps COM numbers to device paths and back. Each lookup builds a Mappings, which loads the
 * settings file once; explicitPath tries the environment before the file. The reverse lookup tries
 * all kMaxComPort numbers for an explicit match before applying the ttyUSB rule.
 */
#include "platform/serial/ComPorts.h"

#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace serial {

namespace {

constexpr const char* kUsbTtyPrefix = "ttyUSB";

std::string keyOf(int n) { return "COM" + std::to_string(n); }

// The mappings of the environment and of the settings file, read once per lookup.
class Mappings {
public:
    Mappings() { doc_.load(sys::iniFilePath(sys::windowsDir() + "/QUENTARO.INI")); }

    std::optional<std::string> explicitPath(int n) const {
        const std::string env = "MORVANE_" + keyOf(n);
        if (const char* v = std::getenv(env.c_str()); v && *v) return std::string(v);
        // An empty value in the settings counts as no mapping.
        if (const std::string* v = doc_.find("Config", keyOf(n)); v && !v->empty()) return *v;
        return std::nullopt;
    }

private:
    sys::IniDocument doc_;
};

bool samePath(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    // Compares the real files, so a link and its target match; any error counts as different.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// k + 1 for ".../ttyUSB<k>", else 0.
int defaultPortOf(const std::string& devicePath) {
    const std::string name = std::filesystem::path(devicePath).filename().string();
    const std::string prefix = kUsbTtyPrefix;
    // "/dev/ttyUSB0" gives 1 and "/dev/ttyUSB255" gives 256. "ttyUSB256" reaches k = 256 and gives
    // 0, as do a bare "ttyUSB", any non-digit, or a folder other than /dev.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    if (std::filesystem::path(devicePath).parent_path() != "/dev") return 0;
    long k = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        k = k * 10 + (name[i] - '0');
        if (k >= kMaxComPort) return 0;
    }
    return static_cast<int>(k + 1);
}

} // namespace

std::string comDevicePath(int n) {
    if (n < 1 || n > kMaxComPort) return {};
    if (auto p = Mappings().explicitPath(n)) return *p;
    // COM3 gives "/dev/ttyUSB2".
    return "/dev/" + std::string(kUsbTtyPrefix) + std::to_string(n - 1);
}

int comPortOfDevice(const std::string& devicePath) {
    if (devicePath.empty()) return 0;
    const Mappings maps;
    for (int n = 1; n <= kMaxComPort; ++n)
        if (auto p = maps.explicitPath(n); p && samePath(*p, devicePath)) return n;
    const int n = defaultPortOf(devicePath);
    // A number mapped explicitly elsewhere does not take its default device: with COM1 set to
    // another path, "/dev/ttyUSB0" gives 0.
    if (n == 0 || maps.explicitPath(n)) return 0;
    return n;
}

} // namespace serial
