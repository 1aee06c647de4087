/*
 * Turns the first image of a GIF into a canvas of 32-bit pixels. decodeGif checks the signature,
 * then walks the blocks through a Reader, collecting the colour tables, the transparent index and
 * the packed data; lzw expands that data into colour indexes, which are finally placed row by row
 * on the canvas. A read past the end yields 0 and sets a lasting flag, so ok() has to be asked
 * before the values are relied on.
 */
#include "runtime/win32/gif.h"

#include <array>
#include <cstring>

namespace oravix::win32 {
namespace {

// A forward cursor. Once a read has failed ok() stays false, so several reads can be made before a
// single check.
class Reader {
public:
    explicit Reader(std::span<const std::byte> d) : d_(d) {}
    // p_ never passes d_.size(), so the subtraction cannot wrap.
    bool has(size_t n) const { return d_.size() - p_ >= n; }
    int byte() { return has(1) ? static_cast<int>(d_[p_++]) : (ok_ = false, 0); }
    int word() {
        // Low byte first, in a statement of its own: the operands of | have no fixed order of
        // evaluation. Bytes 2C 01 give 300.
        const int lo = byte();
        return lo | (byte() << 8);
    }
    void skip(size_t n) {
        if (has(n)) p_ += n;
        else ok_ = false, p_ = d_.size();
    }
    // Sub-blocks up to the empty one, appended to out when given.
    void blocks(std::vector<std::uint8_t>* out) {
        // A length of 0 ends the chain. A failed byte() gives 0 too, which is why ok_ has to be
        // looked at afterwards.
        for (int n = byte(); ok_ && n > 0; n = byte()) {
            if (!has(static_cast<size_t>(n))) return void(ok_ = false);
            if (out)
                for (int i = 0; i < n; ++i) out->push_back(static_cast<std::uint8_t>(d_[p_ + i]));
            p_ += static_cast<size_t>(n);
        }
    }
    bool ok() const { return ok_; }

private:
    std::span<const std::byte> d_;
    size_t p_ = 0;
    bool ok_ = true;
};

// Variable-length-code LZW of GIF: the colour indexes of the image, in file order.
bool lzw(const std::vector<std::uint8_t>& in, int minSize, size_t count, std::vector<std::uint8_t>& out) {
    // At most 8, so that a literal fits the byte-sized tables.
    if (minSize < 2 || minSize > 8) return false;
    // With minSize 2, clear is 4, end is 5, the first free code is 6 and codes start 3 bits wide.
    const int clear = 1 << minSize, end = clear + 1;
    std::array<std::uint16_t, 4096> prefix{};
    std::array<std::uint8_t, 4096> suffix{}, first{};
    // A prefix is always a smaller code than its own entry, so a walk visits an entry at most
    // once; the extra slot is for the byte pushed ahead when code equals next.
    std::array<std::uint8_t, 4097> stack{};
    for (int i = 0; i < clear; ++i) suffix[i] = first[i] = static_cast<std::uint8_t>(i);
    int size = minSize + 1, next = clear + 2, prev = -1;
    std::uint32_t bits = 0;
    int have = 0;
    size_t pos = 0;
    out.clear();
    out.reserve(count);
    while (out.size() < count) {
        // Codes are packed from the low bit up. At most 11 bits are left over when 8 more come in,
        // so 32 are plenty.
        while (have < size) {
            if (pos >= in.size()) return false;
            bits |= static_cast<std::uint32_t>(in[pos++]) << have;
            have += 8;
        }
        const int code = static_cast<int>(bits & ((1u << size) - 1));
        bits >>= size;
        have -= size;
        if (code == clear) {
            size = minSize + 1, next = clear + 2, prev = -1;
            continue;
        }
        if (code == end) break;
        int c = code, n = 0;
        // After a clear there is no earlier string to extend: the code must be a literal, and it
        // defines no entry.
        if (prev < 0) {
            if (code >= clear) return false;
            out.push_back(static_cast<std::uint8_t>(code));
            prev = code;
            continue;
        }
        // Anything beyond next is undefined, and with a full table next itself can no longer be
        // defined.
        if (code > next || (code == next && next >= 4096)) return false;
        if (code == next) {  // the code being defined: prev's string and its own first byte
            stack[n++] = first[prev];
            c = prev;
        }
        // Yields the string last byte first, hence the stack. With minSize 2, the codes 4, 1, 6
        // reach 6 while it is still next: 1 is pushed, then prev's own 1, and entry 6 becomes "1
        // 1".
        while (c >= clear) {
            stack[n++] = suffix[c];
            c = prefix[c];
        }
        stack[n++] = static_cast<std::uint8_t>(c);
        while (n > 0 && out.size() < count) out.push_back(stack[--n]);
        if (next < 4096) {
            prefix[next] = static_cast<std::uint16_t>(prev);
            suffix[next] = static_cast<std::uint8_t>(c);
            first[next] = first[prev];
            ++next;
            // The width grows as soon as next no longer fits: at 8, codes go from 3 to 4 bits. At
            // 12 bits it stays, and the full table serves until a clear.
            if (next == (1 << size) && size < 12) ++size;
        }
        prev = code;
    }
    // An end code that comes before count indexes fails the image.
    return out.size() == count;
}

} // namespace

std::optional<GifPixels> decodeGif(std::span<const std::byte> data) {
    if (data.size() < 13 || (std::memcmp(data.data(), "GIF87a", 6) != 0 && std::memcmp(data.data(), "GIF89a", 6) != 0))
        return std::nullopt;
    Reader r(data);
    r.skip(6);
    GifPixels g;
    g.width = r.word();
    g.height = r.word();
    const int flags = r.byte();
    r.skip(2);  // background colour, aspect
    if (!r.ok() || g.width <= 0 || g.height <= 0) return std::nullopt;
    std::array<std::uint32_t, 256> global{}, local{};
    auto table = [&](std::array<std::uint32_t, 256>& t, int f) {
        // Between 2 and 256 entries, so the fixed arrays hold any table.
        const int n = 2 << (f & 7);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t red = static_cast<std::uint32_t>(r.byte()), green = static_cast<std::uint32_t>(r.byte()),
                                blue = static_cast<std::uint32_t>(r.byte());
            t[static_cast<size_t>(i)] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    };
    if (flags & 0x80) table(global, flags);
    int transparent = -1;
    for (;;) {
        const int kind = r.byte();
        if (!r.ok() || kind == 0x3B) return std::nullopt;  // no image
        if (kind == 0x21) {
            const int label = r.byte();
            if (label == 0xF9) {
                std::vector<std::uint8_t> gce;
                r.blocks(&gce);
                // Bit 0 says whether the fourth byte is meant. Otherwise transparent stays -1,
                // which no index equals.
                if (gce.size() >= 4 && (gce[0] & 1)) transparent = gce[3];
            } else {
                r.blocks(nullptr);
            }
            continue;
        }
        if (kind != 0x2C) return std::nullopt;
        const int left = r.word(), top = r.word(), w = r.word(), h = r.word(), imageFlags = r.byte();
        const std::array<std::uint32_t, 256>* colours = &global;
        if (imageFlags & 0x80) {
            table(local, imageFlags);
            colours = &local;
        }
        const int minSize = r.byte();
        std::vector<std::uint8_t> packed;
        r.blocks(&packed);
        // One check covers the image header, its colour table and the packed data.
        if (!r.ok()) return std::nullopt;
        std::vector<std::uint8_t> index;
        if (!lzw(packed, minSize, static_cast<size_t>(w) * static_cast<size_t>(h), index)) return std::nullopt;
        // Outside the image the picture is clear, as is its transparent colour.
        g.pixels.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
        const bool interlaced = (imageFlags & 0x40) != 0;
        std::vector<int> rows;
        rows.reserve(static_cast<size_t>(h));
        if (interlaced) {
            // Four passes; for 10 rows the order is 0 8, 4, 2 6, 1 3 5 7 9. rows[i] is the place
            // of the i-th row decoded.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < h; y += step) rows.push_back(y);
        } else {
            for (int y = 0; y < h; ++y) rows.push_back(y);
        }
        for (int i = 0; i < h; ++i) {
            const int y = top + rows[static_cast<size_t>(i)];
            // Not a break: in an interlaced image a later row may lie higher up.
            if (y >= g.height) continue;
            for (int x = 0; x < w && left + x < g.width; ++x) {
                const int k = index[static_cast<size_t>(i) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                g.pixels[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(left + x)] =
                    k == transparent ? 0 : (*colours)[static_cast<size_t>(k)];
            }
        }
        return g;
    }
}

} // namespace oravix::win32
