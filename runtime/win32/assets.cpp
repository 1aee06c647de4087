#include "runtime/win32/assets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/dpi.h"
#include "runtime/win32/gif.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/text.h"

namespace oravix::win32 {
namespace {

// A decoded raster picture kept as a premultiplied 32-bit DIB, drawn with
// AlphaBlend so no GDI+ object is needed per paint.
class RasterPicture final : public Picture {
public:
    RasterPicture(Bitmap dib, int w, int h) : dib_(std::move(dib)), w_(w), h_(h) {}

    void drawFit(HDC dc, const RECT& box, double scale) const override {
        MemDc mem(CreateCompatibleDC(dc));
        if (!mem) return;
        Selection sel(mem.get(), dib_.get());
        const int dw = static_cast<int>(w_ * scale + 0.5), dh = static_cast<int>(h_ * scale + 0.5);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, box.left, box.top, dw, dh, mem.get(), 0, 0, w_, h_, bf);
    }

private:
    Bitmap dib_;
    int w_, h_;
};

// The pictures are GIFs: decoded here, so no imaging library is loaded for them.
std::unique_ptr<Picture> decodeRaster(std::span<const std::byte> data) {
    const auto gif = decodeGif(data);
    if (!gif) return nullptr;
    const int w = gif->width, h = gif->height;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down, as decoded
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return nullptr;
    std::memcpy(bits, gif->pixels.data(), gif->pixels.size() * sizeof gif->pixels[0]);
    GdiFlush();
    return std::make_unique<RasterPicture>(std::move(dib), w, h);
}

// ICO file images: the system builds an icon from the chosen directory entry,
// which keeps the alpha channel and picks the right size for each use.
#pragma pack(push, 1)
struct IconDirEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes, offset;
};
#pragma pack(pop)

class IconPicture final : public Picture {
public:
    IconPicture(std::span<const std::byte> data, std::vector<IconDirEntry> entries)
        : data_(data), entries_(std::move(entries)) {}

    void drawFit(HDC dc, const RECT& box, double scale) const override {
        // Choose as at 96 DPI, then scale: a 20-pixel box shows the 16-pixel image.
        const int avail = static_cast<int>(std::min(box.right - box.left, box.bottom - box.top) / scale);
        const int size = std::max(1, static_cast<int>(fitting(avail) * scale + 0.5));
        HICON h = icon(size);
        if (!h) return;
        const int x = box.left + (box.right - box.left - size) / 2, y = box.top + (box.bottom - box.top - size) / 2;
        DrawIconEx(dc, x, y, h, size, size, 0, nullptr, DI_NORMAL);
    }

    HICON icon(int size) const override {
        for (auto& [s, ic] : made_)
            if (s == size) return ic.get();
        const IconDirEntry* e = best(size);
        if (!e) return nullptr;
        auto* p = reinterpret_cast<PBYTE>(const_cast<std::byte*>(data_.data())) + e->offset;
        Icon ic(CreateIconFromResourceEx(p, e->bytes, TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
        HICON h = ic.get();
        if (h) made_.emplace_back(size, std::move(ic));
        return h;
    }

private:
    static int side(const IconDirEntry& e) { return e.width ? e.width : 256; }

    // The largest image side that fits, else the smallest there is. Among the sides a
    // 96-dpi screen uses (16, 32, 48 ...): the others (20, 24, 40) are those sizes at 125 to 250 %.
    int fitting(int avail) const {
        const bool designSides = std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return side(e) % 16 == 0; });
        int fit = 0, smallest = 0;
        for (const auto& e : entries_) {
            const int s = side(e);
            if (designSides && s % 16 != 0) continue;
            if (s <= avail) fit = std::max(fit, s);
            smallest = smallest ? std::min(smallest, s) : s;
        }
        return fit ? fit : std::max(1, std::min(smallest, avail));
    }

    // Exact size first, deepest colour wins; else the next larger image.
    const IconDirEntry* best(int size) const {
        const IconDirEntry* pick = nullptr;
        auto better = [&](const IconDirEntry& e) {
            if (!pick) return true;
            const int ds = std::abs(side(e) - size) + (side(e) < size ? 1000 : 0);
            const int dp = std::abs(side(*pick) - size) + (side(*pick) < size ? 1000 : 0);
            return ds < dp || (ds == dp && e.bitCount > pick->bitCount);
        };
        for (const auto& e : entries_)
            if (better(e)) pick = &e;
        return pick;
    }

    std::span<const std::byte> data_;
    std::vector<IconDirEntry> entries_;
    mutable std::vector<std::pair<int, Icon>> made_;
};

std::unique_ptr<Picture> decodeIcon(std::span<const std::byte> data) {
    if (data.size() < 6) return nullptr;
    WORD head[3];
    std::memcpy(head, data.data(), sizeof head);
    if (head[0] != 0 || head[1] != 1 || head[2] == 0) return nullptr;
    const size_t count = head[2];
    if (data.size() < 6 + count * sizeof(IconDirEntry)) return nullptr;
    std::vector<IconDirEntry> entries(count);
    std::memcpy(entries.data(), data.data() + 6, count * sizeof(IconDirEntry));
    std::erase_if(entries, [&](const IconDirEntry& e) {
        return e.bytes == 0 || e.offset > data.size() || e.bytes > data.size() - e.offset;
    });
    if (entries.empty()) return nullptr;
    return std::make_unique<IconPicture>(data, std::move(entries));
}

// A picture of a larger set: drawn at its own size where the window's scale is
// the set's, so a 150 % picture shows pixel for pixel at 144 dpi.
class SetPicture final : public Picture {
public:
    SetPicture(const Picture& drawn, double density) : drawn_(drawn), density_(density) {}
    void drawFit(HDC dc, const RECT& box, double scale) const override { drawn_.drawFit(dc, box, scale / density_); }
    HICON icon(int size) const override { return drawn_.icon(size); }

private:
    const Picture& drawn_;
    double density_;
};

} // namespace

AssetStore::AssetStore(HINSTANCE instance) : instance_(instance) {}
AssetStore::~AssetStore() = default;

std::span<const std::byte> AssetStore::bytes(std::string_view name) const {
    if (name.empty()) return {};
    std::wstring id = widen(name);
    for (auto& c : id)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    HRSRC res = FindResourceW(instance_, id.c_str(), RT_RCDATA);
    if (!res) return {};
    HGLOBAL loaded = LoadResource(instance_, res);
    const void* p = loaded ? LockResource(loaded) : nullptr;
    if (!p) return {};
    return {static_cast<const std::byte*>(p), SizeofResource(instance_, res)};
}

const Picture* AssetStore::picture(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second.get();
    auto data = bytes(name);
    std::unique_ptr<Picture> pic;
    if (!data.empty()) pic = decodeIcon(data);
    if (!pic && !data.empty()) pic = decodeRaster(data);
    const Picture* p = pic.get();
    // Missing pictures are remembered too, so a paint never searches again.
    pictures_.emplace(std::string(name), std::move(pic));
    return p;
}

void AssetStore::release(std::string_view name) {
    // The sets' drawings hold on to their pictures: they go first.
    const std::string prefix = std::string(name) + '|';
    for (auto it = setPictures_.lower_bound(prefix); it != setPictures_.end() && it->first.rfind(prefix, 0) == 0;)
        it = setPictures_.erase(it);
    for (const int dpi : {96, 144, 192})
        if (auto it = pictures_.find(pictureFor(name, dpi)); it != pictures_.end()) pictures_.erase(it);
}

const Picture* AssetStore::picture(std::string_view name, int dpi) {
    const std::string chosen = pictureFor(name, dpi);
    if (chosen == name) return picture(name);
    const std::string key = std::string(name) + '|' + std::to_string(dpi);
    if (auto it = setPictures_.find(key); it != setPictures_.end()) return it->second.get();
    const Picture* drawn = picture(chosen);
    std::unique_ptr<Picture> pic;
    // Icons choose their image by size themselves; raster pictures are drawn at the set's scale.
    if (drawn && drawn->icon(16)) pic = std::make_unique<SetPicture>(*drawn, 1.0);
    else if (drawn) pic = std::make_unique<SetPicture>(*drawn, pictureSet(dpi) / 100.0);
    const Picture* p = pic ? pic.get() : picture(name);
    if (pic) setPictures_.emplace(key, std::move(pic));
    return p;
}

} // namespace oravix::win32
