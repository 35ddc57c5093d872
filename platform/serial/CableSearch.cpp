/*
 * Finds the terminal devices of a USB product by reading sysfs under a given root. Each entry of
 * class/tty has its device link resolved and is climbed up to the first folder holding idVendor,
 * whose product text is compared with the name. Every path is made canonical and checked against
 * the canonical root, so links leading outside the root never match. Matches are sorted with digit
 * runs compared as numbers and returned with "/dev/" prefixed.
 */
#include "platform/serial/CableSearch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace serial {

namespace {

// A USB device folder sits a few levels above its terminal: port, interface, device.
constexpr int kMaxClimb = 8;
// Attribute files are one short line; a longer one is not what we look for.
constexpr std::streamsize kMaxAttribute = 256;

bool isUnder(const fs::path& p, const fs::path& root) {
    auto r = root.begin(), q = p.begin();
    // Compares whole components, so "/sys/a" is under "/sys" but "/sysx" is not. A path equal to
    // the root counts as under it.
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *q != *r) return false;
    return true;
}

std::string readAttribute(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    // Reads at most kMaxAttribute bytes and keeps only the bytes read; a missing file gives an
    // empty text.
    std::string text(static_cast<size_t>(kMaxAttribute), '\0');
    in.read(text.data(), kMaxAttribute);
    text.resize(static_cast<size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// The product name of the USB device the terminal's device belongs to; empty when none.
std::string usbProductOf(const fs::path& ttyEntry, const fs::path& root) {
    std::error_code ec;
    // canonical resolves the link; a failure, or a target outside the root, gives no product.
    fs::path dir = fs::canonical(ttyEntry / "device", ec);
    if (ec || !isUnder(dir, root)) return {};
    // Climbs at most kMaxClimb levels and stops at the root. A device without a "product" file
    // reads as empty, which never matches because an empty product is refused earlier.
    for (int i = 0; i < kMaxClimb && dir != root && isUnder(dir, root); ++i, dir = dir.parent_path()) {
        if (fs::is_regular_file(dir / "idVendor", ec)) return readAttribute(dir / "product");
    }
    return {};
}

// Names compared with runs of digits taken as numbers.
bool naturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
            // Leading zeros are dropped and a longer digit run is the larger number: "2" against
            // "10" compares sizes 1 < 2, so ttyUSB2 sorts first. "01" and "1" compare equal and
            // the walk goes on.
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name runs out, the one with fewer characters left comes first, so "tty" sorts
    // before "ttyS0".
    return a.size() - i < b.size() - j;
}

} // namespace

std::string sysfsRoot() {
    if (const char* v = std::getenv("MORVANE_SYSFS_ROOT"); v && *v) return v;
    return "/sys";
}

std::vector<std::string> findUsbSerialDevices(const std::string& root, std::string_view product) {
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    // An empty product name gives nothing, so devices without a product text are never listed.
    if (ec || product.empty()) return {};
    fs::directory_iterator it(base / "class" / "tty", ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Skips hidden entries.
        if (name.empty() || name[0] == '.') continue;
        if (usbProductOf(it->path(), base) == product) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), naturalLess);
    std::vector<std::string> devices;
    devices.reserve(names.size());
    for (const auto& n : names) devices.push_back("/dev/" + n);
    return devices;
}

} // namespace serial
