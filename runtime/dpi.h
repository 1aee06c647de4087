#pragma once
// Windows are described at 96 dpi; each is shown at the DPI of its monitor.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/desc.h"

namespace oravix {

inline constexpr int kDesignDpi = 96;

// A 96-dpi coordinate in device pixels at dpi, to the nearest pixel, halves up.
// The one rounding rule of the layout: every edge is rounded from its place in
// the window, never a size on its own, so what abuts at 96 dpi abuts at any DPI.
int scaleCoord(int v, int dpi);
// Device pixels back to 96-dpi pixels, by the same rule.
int unscaleCoord(int v, int dpi);
// A rectangle in its parent's client area, whose origin lies at (originX, originY)
// in the window (96 dpi), in device pixels of that parent's client area.
Rect scaleRect(const Rect& r, int originX, int originY, int dpi);
// A window's own size: its rectangle from its top-left corner.
Rect scaleWindowRect(const Rect& r, int dpi);

// Every control's rectangle at dpi, relative to its parent, in description order.
std::vector<Rect> layoutAt(const WindowDesc& desc, int dpi);
// Where the control's parent's client origin lies in the window, at 96 dpi.
void designOrigin(const WindowDesc& desc, std::size_t control, int& x, int& y);

// The picture set drawn for a DPI, in percent: 100 up to 120 dpi, 150 up to 168, 200 above.
int pictureSet(int dpi);
// The asset that draws a picture at dpi: "btn_close_normal.gif" at 144 dpi is
// "btn_close_normal.150.gif" (assets/150/btn_close_normal.gif). The 100 % set is the name itself.
std::string pictureFor(std::string_view asset, int dpi);

// The pixel height of a font given in 96-dpi pixels (9 pt = 12 px) at dpi.
int fontHeightAt(int heightPx, int dpi);

} // namespace oravix
