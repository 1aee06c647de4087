/*
 * Turns 96-dpi layout coordinates into device pixels and back, and chooses the picture asset and
 * font height for a DPI. layoutAt gets each control's parent origin from designOrigin and hands it
 * to scaleRect, which rounds edges in window coordinates and then subtracts the rounded origin.
 */
#include "runtime/dpi.h"


namespace oravix {
namespace {
// Division rounding towards minus infinity: layouts reach above and left of a parent.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

int scaleCoord(int v, int dpi) {
    // Half a divisor is added before rounding down: 5 at 144 dpi gives (1440 + 96) / 192 = 8, from
    // 7.5.
    return static_cast<int>(floorDiv(2LL * v * dpi + kDesignDpi, 2LL * kDesignDpi));
}

int unscaleCoord(int v, int dpi) {
    // Such a DPI cannot be divided by sensibly, so the value passes unchanged.
    if (dpi <= 0) return v;
    return static_cast<int>(floorDiv(2LL * v * kDesignDpi + dpi, 2LL * dpi));
}

Rect scaleRect(const Rect& r, int originX, int originY, int dpi) {
    const int ox = scaleCoord(originX, dpi), oy = scaleCoord(originY, dpi);
    const int left = scaleCoord(originX + r.left, dpi), top = scaleCoord(originY + r.top, dpi);
    // At 144 dpi, left 1 and width 1 give edges 2 and 3, so a width of 1, where scaling the width
    // alone would give 2.
    const int right = scaleCoord(originX + r.left + r.width, dpi), bottom = scaleCoord(originY + r.top + r.height, dpi);
    return {left - ox, top - oy, right - left, bottom - top};
}

Rect scaleWindowRect(const Rect& r, int dpi) {
    return {scaleCoord(r.left, dpi), scaleCoord(r.top, dpi), scaleCoord(r.width, dpi), scaleCoord(r.height, dpi)};
}

void designOrigin(const WindowDesc& desc, std::size_t control, int& x, int& y) {
    x = y = 0;
    std::string parent = desc.controls[control].parent;
    // Depth-limited: a description that names itself as its own ancestor ends here.
    for (int depth = 0; !parent.empty() && depth < 64; ++depth) {
        const ControlDesc* p = nullptr;
        for (const auto& c : desc.controls)
            if (c.name == parent) {
                p = &c;
                break;
            }
        // An unknown parent ends the walk with the offsets summed so far.
        if (!p) break;
        x += p->rect.left;
        y += p->rect.top;
        parent = p->parent;
    }
}

std::vector<Rect> layoutAt(const WindowDesc& desc, int dpi) {
    std::vector<Rect> out;
    out.reserve(desc.controls.size());
    for (std::size_t i = 0; i < desc.controls.size(); ++i) {
        int x = 0, y = 0;
        designOrigin(desc, i, x, y);
        out.push_back(scaleRect(desc.controls[i].rect, x, y, dpi));
    }
    return out;
}

int pictureSet(int dpi) {
    if (dpi <= 120) return 100;
    if (dpi <= 168) return 150;
    return 200;
}

std::string pictureFor(std::string_view asset, int dpi) {
    const int set = pictureSet(dpi);
    if (set == 100 || asset.empty()) return std::string(asset);
    const std::size_t dot = asset.rfind('.');
    const std::string tag = "." + std::to_string(set);
    if (dot == std::string_view::npos) return std::string(asset) + tag;
    return std::string(asset.substr(0, dot)) + tag + std::string(asset.substr(dot));
}

int fontHeightAt(int heightPx, int dpi) { return scaleCoord(heightPx, dpi); }

} // namespace oravix
