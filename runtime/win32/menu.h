#pragma once
// A pop-up menu built from its description and drawn by the program: owner-
// drawn items with their images cut from a strip, a gradient band and a
// highlight that can be seen.
#include <windows.h>

#include <vector>

#include "runtime/desc.h"
#include "runtime/dpi.h"

namespace oravix::win32 {

class Backend;

class SkinnedMenu {
public:
    SkinnedMenu(Backend& b, const MenuDesc& desc);
    SkinnedMenu(const SkinnedMenu&) = delete;
    SkinnedMenu& operator=(const SkinnedMenu&) = delete;

    // Shows the menu at pt (screen pixels) for owner and waits for the user; the
    // chosen item's index, or -1. The owner passes its messages to message() meanwhile.
    int track(HWND owner, POINT pt);
    // Measuring, drawing and access keys of the items. False: not this menu's.
    bool message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& out);

private:
    int height(size_t item) const;
    void measure(MEASUREITEMSTRUCT& m);
    void draw(const DRAWITEMSTRUCT& d);
    LRESULT accessKey(wchar_t key) const;
    int px(int v) const { return scaleCoord(v, dpi_); }
    double scale() const { return dpi_ / 96.0; }

    Backend& b_;
    const MenuDesc& desc_;
    std::vector<int> tops_;  // each item's top within the column of items
    int total_ = 0;
    int dpi_ = 96;
};

} // namespace oravix::win32
