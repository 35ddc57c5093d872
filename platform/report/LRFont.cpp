#include "platform/report/LRFont.h"

#include <QFontMetricsF>
#include <QHash>
#include <cmath>
#include <cstdlib>

namespace report {
namespace {

QFont baseFont(const TLRFont& font) {
    QFont q(font.Name);
    q.setBold(font.Bold);
    q.setItalic(font.Italic);
    q.setUnderline(font.Underline);
    // Word wrap measures pieces one by one; unhinted advances keep them adding up to the word.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

// Ascent plus descent per pixel of em, per face and style. Fonts live on the GUI thread only.
double cellPerEm(const QFont& base) {
    static QHash<QString, double> cache;
    QString key = base.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return it.value();
    constexpr int kProbe = 1000;
    QFont probe(base);
    probe.setPixelSize(kProbe);
    QFontMetricsF m(probe);
    double ratio = (m.ascent() + m.descent()) / kProbe;
    if (!(ratio > 0.1)) ratio = 1.0;
    cache.insert(key, ratio);
    return ratio;
}

} // namespace

void TLRFont::SetSize(int points) {
    Height = -static_cast<int>(std::lround(points * double(kUnitsPerInch) / 72.0));
}

int TLRFont::Size() const {
    return static_cast<int>(std::lround(-Height * 72.0 / kUnitsPerInch));
}

TLRFont ScaleFont(const TLRFont& font, double scale) {
    TLRFont scaled(font);
    int height = font.Height == 0 ? kDefaultFontHeight : font.Height;
    int h = static_cast<int>(height * scale);
    if (h == 0) h = height < 0 ? -1 : 1;
    scaled.Height = h;
    return scaled;
}

QFont ToQFont(const TLRFont& font) {
    QFont q = baseFont(font);
    int height = font.Height == 0 ? kDefaultFontHeight : font.Height;
    int pixels;
    if (height < 0) {
        pixels = -height;
    } else {
        pixels = static_cast<int>(std::lround(height / cellPerEm(q)));
    }
    q.setPixelSize(pixels < 1 ? 1 : pixels);
    return q;
}

} // namespace report
