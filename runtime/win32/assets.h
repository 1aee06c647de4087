#pragma once
// Pictures and sounds built into the program as RCDATA resources, named by
// their upper-cased file names ("btn_start_normal.gif" -> "BTN_START_NORMAL.GIF").
#include <windows.h>

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace oravix::win32 {

class Picture {
public:
    virtual ~Picture() = default;
    // Draws at the top-left of box at its own size times scale; icons pick the
    // image that best fits the box and centre it.
    virtual void drawFit(HDC dc, const RECT& box, double scale) const = 0;
    // An icon handle of about that size, owned by the picture (icons only).
    virtual HICON icon(int size) const { (void)size; return nullptr; }
};

class AssetStore {
public:
    explicit AssetStore(HINSTANCE instance);
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;
    ~AssetStore();

    // The file image; empty when the program holds no such asset.
    std::span<const std::byte> bytes(std::string_view name) const;
    // Decoded once and kept; null when missing or not a picture.
    const Picture* picture(std::string_view name);
    // Drops a decoded picture; the next use decodes it again.
    void release(std::string_view name);
    // The picture drawn for a DPI: from the set nearest to it (runtime/dpi.h),
    // else the 96-dpi one. Drawn with the window's scale (DPI / 96) like any other.
    const Picture* picture(std::string_view name, int dpi);

private:
    HINSTANCE instance_;
    std::map<std::string, std::unique_ptr<Picture>, std::less<>> pictures_;
    std::map<std::string, std::unique_ptr<Picture>, std::less<>> setPictures_;  // by "name|dpi"
};

} // namespace oravix::win32
