#pragma once
// GIF pictures decoded to premultiplied 32-bit pixels (B, G, R, A in memory,
// top row first), the first image of the file: what GDI+ gave for the
// program's pictures, without loading GDI+ and the imaging stack it brings.
// Plain C++: the native tests check it too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace oravix::win32 {

struct GifPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, premultiplied
};

// Nothing unless data is a GIF whose first image decodes completely.
std::optional<GifPixels> decodeGif(std::span<const std::byte> data);

} // namespace oravix::win32
