// Format checks of the committed sound and picture files. The program embeds
// them byte for byte and hands them to the platform's WAV and ICO readers
// and its own GIF reader (also checked here), so a wrong header or chunk layout shows up only at run time on
// Windows; these tests catch it at build time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/win32/gif.h"

#ifndef ORAVIX_ASSET_DIR
#error "ORAVIX_ASSET_DIR must name the assets folder"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// The open is not checked. A missing file comes back as empty Bytes, which parseWav and parseGif
// then refuse at their signature checks.
Bytes readAsset(const std::string& name) {
    std::ifstream in(std::string(ORAVIX_ASSET_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bounds-checked little-endian reads; a read past the end sets `bad`
// instead of touching memory, so a truncated file fails cleanly.
struct Reader {
    // Held by reference, so the Bytes must outlive the Reader.
    const Bytes& b;
    // Once set it is never cleared, so one check after a group of reads covers them all.
    bool bad = false;

    std::uint32_t u8(std::size_t at) {
        if (at >= b.size()) {
            bad = true;
            return 0;
        }
        return b[at];
    }
    // Bytes past the end count as 0 here. In range, the bytes 22 56 (hex) give 0x5622, which is
    // 22050.
    std::uint32_t u16(std::size_t at) { return u8(at) | (u8(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) { return u16(at) | (u16(at + 2) << 16); }
    // The cast to 16 bits brings the sign back: a stored 0xFF00 reads as -256, not 65280.
    std::int32_t s16(std::size_t at) { return static_cast<std::int16_t>(u16(at)); }
    std::string tag(std::size_t at) {
        std::string s;
        for (std::size_t i = 0; i < 4; ++i) s += static_cast<char>(u8(at + i));
        return s;
    }
};

// ---------------------------------------------------------------- WAV

struct WavInfo {
    std::string error;
    std::uint32_t formatTag = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
    std::uint32_t samplesPerBlock = 0;  // ADPCM only
    std::vector<std::pair<int, int>> coefs;
    bool hasFact = false;
    std::uint32_t fact = 0;
    std::uint32_t dataSize = 0;
    std::vector<std::string> chunkOrder;
    std::string listType;
};

// Walks the chunks once and stops at the first structural fault, with error set and the fields
// read so far left in place. An empty error means the chunks filled the file exactly. Unknown
// chunks are stepped over but still listed in chunkOrder, so a surplus or repeated chunk shows up
// there.
WavInfo parseWav(const Bytes& b) {
    WavInfo w;
    Reader r{b};
    if (r.tag(0) != "RIFF" || r.tag(8) != "WAVE") {
        w.error = "not a RIFF WAVE file";
        return w;
    }
    // The stored size leaves out the tag and the size field itself, hence the 8: open.wav, 4698
    // bytes long, must store 4690.
    if (r.u32(4) + 8 != b.size()) {
        w.error = "RIFF size does not match the file size";
        return w;
    }
    // The first chunk follows "RIFF", the size and "WAVE", four bytes each.
    std::size_t at = 12;
    while (at < b.size()) {
        const std::string id = r.tag(at);
        const std::uint32_t size = r.u32(at + 4);
        const std::size_t body = at + 8;
        // r.bad catches a chunk header cut short, the sum a body that is too long. Both must be
        // ruled out before the body is read.
        if (r.bad || body + size > b.size()) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        w.chunkOrder.push_back(id);
        if (id == "fmt ") {
            w.formatTag = r.u16(body);
            w.channels = r.u16(body + 2);
            w.rate = r.u32(body + 4);
            w.blockAlign = r.u16(body + 12);
            w.bits = r.u16(body + 14);
            if (w.formatTag == 2) {
                // The extra size at offset 16 counts what follows its own two bytes, so the chunk
                // is 18 bytes plus that. With seven coefficient pairs the extra part is 2 + 2 + 28
                // = 32 and the chunk is 50.
                if (size < 20 || r.u16(body + 16) + 18u != size) {
                    w.error = "ADPCM fmt chunk has a wrong extra size";
                    return w;
                }
                w.samplesPerBlock = r.u16(body + 18);
                const std::uint32_t n = r.u16(body + 20);
                // The table starts at offset 22, four bytes a pair. This also refuses a chunk of
                // 20 or 21 bytes, which passed the check above but has no room for the count.
                if (22 + 4 * n > size) {
                    w.error = "coefficient table runs past the fmt chunk";
                    return w;
                }
                for (std::uint32_t i = 0; i < n; ++i)
                    w.coefs.emplace_back(r.s16(body + 22 + 4 * i), r.s16(body + 24 + 4 * i));
            }
        } else if (id == "fact") {
            w.hasFact = true;
            w.fact = r.u32(body);
        } else if (id == "data") {
            w.dataSize = size;
        } else if (id == "LIST") {
            // A LIST body opens with a four-letter type that says what the list holds.
            w.listType = r.tag(body);
        }
        // Chunks start at even offsets, and the pad byte is not part of the stored size. The 9981
        // data bytes of reminder.wav start at 44 and end at 10025, and the pad byte makes the file
        // 10026 long.
        at = body + size + (size & 1);
    }
    // If the pad byte after an odd last chunk is missing, the position ends one past the file and
    // is reported here.
    if (at != b.size()) w.error = "chunks do not end at the end of the file";
    return w;
}

// The rows in the test are filled by position, so a field moved or added here must be moved or
// added in every row.
struct WavCase {
    const char* file;
    std::uint32_t formatTag, channels, rate, bits, blockAlign, samplesPerBlock;
    bool hasFact;
    std::uint32_t fact, dataSize, wholeSize;
    std::vector<std::string> chunkOrder;
};

TEST(AssetsFormat, SoundCuesHaveTheirExactLayout) {
    const std::vector<WavCase> cases = {
        {"open.wav", 2, 1, 22050, 4, 512, 1012, true, 9109, 4608, 4698, {"fmt ", "fact", "data"}},
        {"close.wav", 2, 2, 22050, 4, 1024, 1012, true, 679, 1024, 1192,
         {"fmt ", "fact", "data", "LIST"}},
        {"reminder.wav", 1, 1, 11025, 8, 1, 0, false, 0, 9981, 10026, {"fmt ", "data"}},
    };
    // The seven predictor pairs that Microsoft ADPCM files normally carry. Order matters, as a
    // block header picks its pair by index.
    const std::vector<std::pair<int, int>> standardCoefs = {
        {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes b = readAsset(c.file);
        EXPECT_EQ(b.size(), c.wholeSize);
        const WavInfo w = parseWav(b);
        // Ends the whole test, since the fields of a half-read file would only add misleading
        // failures.
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.formatTag, c.formatTag);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_EQ(w.bits, c.bits);
        EXPECT_EQ(w.blockAlign, c.blockAlign);
        EXPECT_EQ(w.samplesPerBlock, c.samplesPerBlock);
        EXPECT_EQ(w.hasFact, c.hasFact);
        EXPECT_EQ(w.fact, c.fact);
        EXPECT_EQ(w.dataSize, c.dataSize);
        EXPECT_EQ(w.chunkOrder, c.chunkOrder);
        // Only whole blocks are allowed: the 4608 bytes of open.wav are 9 blocks of 512.
        EXPECT_EQ(w.dataSize % c.blockAlign, 0u);
        // The header of a block also holds its first two samples per channel, hence the + 2 below.
        // Mono gives (512 - 7) * 2 + 2 = 1012, stereo (1024 - 14) * 2 / 2 + 2 = 1012.
        if (c.formatTag == 2) {
            EXPECT_EQ(w.coefs, standardCoefs);
            // a block holds a 7-byte header per channel, then two nibbles per byte
            EXPECT_EQ((c.blockAlign - 7 * c.channels) * 2 / c.channels + 2, c.samplesPerBlock);
        }
    }
    EXPECT_EQ(parseWav(readAsset("close.wav")).listType, "INFO");
}

// ---------------------------------------------------------------- ICO

struct IcoEntry {
    std::uint32_t width, height, bits;
};

TEST(AssetsFormat, ProgramIconHoldsSixBitmapImagesInOrder) {
    const std::vector<IcoEntry> expected = {
        {16, 16, 8}, {32, 32, 8}, {16, 16, 32}, {32, 32, 32}, {64, 64, 32}, {48, 48, 32}};
    const Bytes b = readAsset("program.ico");
    Reader r{b};
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(r.u16(0), 0u);
    EXPECT_EQ(r.u16(2), 1u);  // icon, not cursor
    // Must stop the test on a mismatch: the loop and the first offset below take the count from
    // the expected list.
    ASSERT_EQ(r.u16(4), expected.size());

    // Image data begins right behind the 6-byte header and the 16-byte directory entries, here at
    // 6 + 16 * 6 = 102.
    std::size_t expectedOffset = 6 + 16 * expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const IcoEntry& e = expected[i];
        SCOPED_TRACE("image " + std::to_string(i));
        const std::size_t dir = 6 + 16 * i;
        EXPECT_EQ(r.u8(dir), e.width);
        EXPECT_EQ(r.u8(dir + 1), e.height);
        EXPECT_EQ(r.u16(dir + 4), 1u);  // planes
        EXPECT_EQ(r.u16(dir + 6), e.bits);
        const std::uint32_t size = r.u32(dir + 8);
        const std::uint32_t offset = r.u32(dir + 12);
        // Images lie in directory order without gaps, each starting where the one before it ended.
        EXPECT_EQ(offset, expectedOffset);
        ASSERT_LE(std::size_t{offset} + size, b.size());

        // uncompressed BMP: header, palette for 8 bits, colour rows, AND mask
        const std::uint32_t colourRow = (e.width * e.bits + 31) / 32 * 4;
        // One bit a pixel, padded to four bytes: 16 pixels need 2 bytes but take 4, and 48 pixels
        // take 8.
        const std::uint32_t maskRow = (e.width + 31) / 32 * 4;
        const std::uint32_t palette = e.bits == 8 ? 256 * 4 : 0;
        // For 16 x 16 at 8 bits this is 40 + 1024 + (16 + 4) * 16 = 1384.
        EXPECT_EQ(size, 40 + palette + (colourRow + maskRow) * e.height);
        EXPECT_EQ(r.u32(offset), 40u);
        EXPECT_EQ(r.u32(offset + 4), e.width);
        EXPECT_EQ(r.u32(offset + 8), 2 * e.height);  // colour rows plus mask rows
        EXPECT_EQ(r.u16(offset + 14), e.bits);
        EXPECT_EQ(r.u32(offset + 16), 0u);  // BI_RGB

        // the background is transparent: the top-left pixel (last row in
        // the bottom-up mask) has its mask bit set, and alpha 0 at 32 bits
        const std::size_t maskStart = offset + 40 + palette + colourRow * e.height;
        EXPECT_TRUE(r.u8(maskStart + maskRow * (e.height - 1)) & 0x80);
        // Blue, green and red come before alpha in a 32-bit pixel, hence the + 3. The 8-bit images
        // have no alpha and rely on the mask alone.
        if (e.bits == 32) {
            EXPECT_EQ(r.u8(offset + 40 + colourRow * (e.height - 1) + 3), 0u);
        }
        // Goes on from the offset the file gives, not the expected one, so one misplaced image is
        // not reported again for all that follow.
        expectedOffset = std::size_t{offset} + size;
    }
    EXPECT_EQ(expectedOffset, b.size());
    // A read past the end yields 0, which would satisfy the checks above that expect 0, so this
    // has to hold too.
    EXPECT_FALSE(r.bad);
}

// ---------------------------------------------------------------- GIF

struct GifInfo {
    std::string error;
    std::string version;
    std::uint32_t width = 0, height = 0, globalTable = 0;  // 0: no global table
    bool transparency = false;
    int images = 0;
};

// Follows the block structure from signature to trailer without unpacking any pixels; decoding is
// tested separately through the program's own reader. The first fault ends the walk with error
// set.
GifInfo parseGif(const Bytes& b) {
    GifInfo g;
    Reader r{b};
    // The minimum keeps the range inside files shorter than six bytes; their short signature then
    // matches neither version.
    const std::string sig(b.begin(), b.begin() + std::min<std::size_t>(6, b.size()));
    if (sig != "GIF87a" && sig != "GIF89a") {
        g.error = "no GIF signature";
        return g;
    }
    g.version = sig.substr(3);
    g.width = r.u16(6);
    g.height = r.u16(8);
    const std::uint32_t flags = r.u8(10);
    // The low three bits store the size as a power of two: 0 means 2 colours, 7 means 256.
    if (flags & 0x80) g.globalTable = 2u << (flags & 7);
    // 6 bytes of signature and 7 of screen description come first, then three bytes a colour. With
    // 256 colours the first block is at 781.
    std::size_t at = 13 + 3 * std::size_t{g.globalTable};

    // Sub-blocks are a length byte and that many bytes, ended by a length of 0; the result is the
    // position behind that 0. At the end of the file the read gives 0 and sets r.bad, so the loop
    // stops and the main loop reports the fault.
    auto skipSubBlocks = [&](std::size_t pos) {
        while (!r.bad && r.u8(pos) != 0) pos += 1 + r.u8(pos);
        return pos + 1;
    };
    for (;;) {
        const std::uint32_t kind = r.u8(at);
        // Also catches a cut-off header, colour table or sub-block chain met earlier, because
        // r.bad stays set.
        if (r.bad) {
            g.error = "file ends without a trailer";
            return g;
        }
        if (kind == 0x3B) {
            if (at + 1 != b.size()) g.error = "data after the trailer";
            return g;
        }
        if (kind == 0x21) {
            const std::uint32_t label = r.u8(at + 1);
            // Extension blocks came with GIF89a.
            if (g.version == "87a") {
                g.error = "extension block in a GIF87a file";
                return g;
            }
            // In a graphic control extension the size byte is at + 2 and the flags are at + 3,
            // where bit 0 announces a transparent colour.
            if (label == 0xF9 && (r.u8(at + 3) & 1)) g.transparency = true;
            at = skipSubBlocks(at + 2);
        } else if (kind == 0x2C) {
            ++g.images;
            // Position must be 0, 0 and the size that of the screen, so a partial frame is
            // refused.
            if (r.u16(at + 1) != 0 || r.u16(at + 3) != 0 || r.u16(at + 5) != g.width ||
                r.u16(at + 7) != g.height) {
                g.error = "image does not cover the logical screen";
                return g;
            }
            const std::uint32_t f = r.u8(at + 9);
            // Separator, position, size and flags take 10 bytes; a local colour table follows only
            // if bit 7 is set.
            at += 10 + ((f & 0x80) ? 3 * (2u << (f & 7)) : 0);
            const std::uint32_t minCode = r.u8(at);
            // GIF starts at 2 even for two-colour pictures, and 8 is enough for 256 colours.
            if (minCode < 2 || minCode > 8) {
                g.error = "bad LZW minimum code size";
                return g;
            }
            at = skipSubBlocks(at + 1);
        } else {
            g.error = "unknown block";
            return g;
        }
    }
}

struct GifCase {
    // Owned, because the button and icon names are put together in gifCases().
    std::string file;
    const char* version;
    std::uint32_t width, height;
    std::uint32_t globalTable;  // 0: any size, as long as there is one
};

// The one list behind three tests: 4 single pictures, 14 buttons in 3 looks and 14 icons, 60 in
// all. A picture added here must also exist in the 150 and 200 folders.
std::vector<GifCase> gifCases() {
    std::vector<GifCase> cases = {
        {"menu_strip.gif", "87a", 800, 16, 256},
        {"menu_extra.gif", "89a", 18, 18, 2},
        {"startup.gif", "89a", 250, 160, 0},
        {"warning.gif", "89a", 40, 40, 0},
    };
    const std::pair<const char*, std::uint32_t> buttons[] = {
        {"btn_start", 45}, {"btn_change", 45}, {"btn_hide", 45}, {"btn_help", 45},
        {"btn_exit", 45}, {"btn_browse_a", 50}, {"btn_browse_b", 50}, {"btn_ok", 60},
        {"btn_dlgclose", 60}, {"btn_yes", 60}, {"btn_no", 60}, {"btn_cancel", 60},
        {"btn_postpone", 76}, {"btn_close", 20}};
    for (const auto& [set, width] : buttons)
        for (const char* look : {"_normal.gif", "_hover.gif", "_pressed.gif"})
            cases.push_back({std::string(set) + look, "89a", width, 20, 0});
    for (const char* icon : {"basic", "hideprog", "exit", "logoff", "shutdown", "restart",
                             "hidewin", "sleep", "notes", "about", "help", "hibernate", "lock", "displayoff"})
        cases.push_back({std::string("icon_") + icon + ".gif", "89a", 18, 18, 0});
    return cases;
}

TEST(AssetsFormat, PicturesAreSingleOpaqueGifsOfTheirSize) {
    for (const GifCase& c : gifCases()) {
        SCOPED_TRACE(c.file);
        const GifInfo g = parseGif(readAsset(c.file));
        ASSERT_EQ(g.error, "");
        EXPECT_EQ(g.version, c.version);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        if (c.globalTable) {
            EXPECT_EQ(g.globalTable, c.globalTable);
        } else {
            EXPECT_GE(g.globalTable, 2u);
        }
        EXPECT_FALSE(g.transparency);
        EXPECT_EQ(g.images, 1);
    }
}

// Callers pass temporaries, so the decoded picture must not point into b.
std::optional<oravix::win32::GifPixels> decode(const Bytes& b) {
    return oravix::win32::decodeGif({reinterpret_cast<const std::byte*>(b.data()), b.size()});
}

TEST(AssetsFormat, ProgramsGifReaderDecodesEveryPictureWhole) {
    for (const GifCase& c : gifCases()) {
        SCOPED_TRACE(c.file);
        const auto g = decode(readAsset(c.file));
        ASSERT_TRUE(g);
        EXPECT_EQ(static_cast<std::uint32_t>(g->width), c.width);
        EXPECT_EQ(static_cast<std::uint32_t>(g->height), c.height);
        // The count must match before the pixels mean anything; all_of would be true for an empty
        // list.
        ASSERT_EQ(g->pixels.size(), static_cast<size_t>(c.width) * c.height);
        EXPECT_TRUE(std::all_of(g->pixels.begin(), g->pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; }));
    }
}

// Interlaced rows are stored as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7. A reader that ignored
// this would put row 8 in the place of row 1, and the ramp would show it.
TEST(AssetsFormat, ProgramsGifReaderKnowsInterlaceAndTransparency) {
    // 2 x 9, interlaced, a red-to-blue ramp by rows with one transparent pixel (1, 4),
    // made by ImageMagick; its own reading of the file is the expected picture.
    const Bytes file = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x09, 0x00, 0xf3, 0x00, 0x00, 0xff, 0x00, 0x00, 0xdf, 0x00,
        0x20, 0xbf, 0x00, 0x40, 0x9f, 0x00, 0x60, 0x60, 0x00, 0x9f, 0x40, 0x00, 0xbf, 0x20, 0x00, 0xdf, 0x00, 0x00,
        0xff, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x09, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x09, 0x00, 0x40, 0x04, 0x0d, 0x10, 0x80, 0x73, 0x50, 0x12, 0xa2, 0x94, 0x10, 0xc6,
        0x20, 0x84, 0x61, 0x44, 0x00, 0x3b};
    // One colour a row as 0xAARRGGBB, from opaque red to opaque blue.
    const std::uint32_t rows[9] = {0xFFFF0000, 0xFFDF0020, 0xFFBF0040, 0xFF9F0060, 0xFF800080,
                                   0xFF60009F, 0xFF4000BF, 0xFF2000DF, 0xFF0000FF};
    std::vector<std::uint32_t> want;
    for (std::uint32_t row : rows) want.insert(want.end(), {row, row});
    want[4 * 2 + 1] = 0;  // transparent: premultiplied, nothing at all
    const auto g = decode(file);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 2);
    EXPECT_EQ(g->height, 9);
    EXPECT_EQ(g->pixels, want);
    // Cut short anywhere: no picture rather than a partial one.
    for (size_t n : {size_t{5}, size_t{20}, size_t{70}, file.size() - 4})
        EXPECT_FALSE(decode(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
}

// The sets for 150 % and 200 %: each picture again at its size times the set's
// scale (halves rounded up, as the layout rounds), in the same format.
TEST(AssetsFormat, LargerSetsHoldEveryPictureAtTheirScale) {
    for (const int set : {150, 200}) {
        for (const GifCase& c : gifCases()) {
            const std::string file = std::to_string(set) + "/" + c.file;
            SCOPED_TRACE(file);
            const GifInfo g = parseGif(readAsset(file));
            ASSERT_EQ(g.error, "");
            EXPECT_EQ(g.version, c.version);
            // Adding 50 before the division rounds halves up: a 45-pixel button at 150 gives 6800
            // / 100 = 68, not 67.
            EXPECT_EQ(g.width, (c.width * set + 50) / 100);
            EXPECT_EQ(g.height, (c.height * set + 50) / 100);
            // Only the measurements scale; a fixed colour count stays the same in each set.
            if (c.globalTable) {
                EXPECT_EQ(g.globalTable, c.globalTable);
            } else {
                EXPECT_GE(g.globalTable, 2u);
            }
            EXPECT_FALSE(g.transparency);
            EXPECT_EQ(g.images, 1);
        }
    }
}

// The program icon of the larger sets (also the executable's icon): every size
// Windows asks for between 100 % and 200 %, the largest as PNG.
TEST(AssetsFormat, LargeSetIconHoldsEverySize) {
    for (const char* file : {"150/program.ico", "200/program.ico"}) {
        SCOPED_TRACE(file);
        const Bytes b = readAsset(file);
        Reader r{b};
        ASSERT_EQ(r.u16(0), 0u);
        ASSERT_EQ(r.u16(2), 1u);
        // Not checked here: the comparison of sizes after the loop fails on a missing, surplus,
        // repeated or misplaced image.
        const std::uint32_t n = r.u16(4);
        std::vector<std::uint32_t> sizes;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t e = 6 + 16 * i;
            // The side is stored in one byte, which cannot hold 256, so 0 stands for it.
            const std::uint32_t side = r.u8(e) ? r.u8(e) : 256;
            const std::uint32_t bytes = r.u32(e + 8), offset = r.u32(e + 12);
            // Added in 64 bits, as two large 32-bit values could wrap round to a small sum and
            // pass.
            ASSERT_LE(std::uint64_t{offset} + bytes, b.size());
            sizes.push_back(side);
            if (side == 256) {
                // The file bytes 89 50 4E 47 (hex) read as a little-endian number.
                EXPECT_EQ(r.u32(offset), 0x474E5089u) << "PNG signature";
            } else {
                EXPECT_EQ(r.u32(offset), 40u) << "BITMAPINFOHEADER";
                EXPECT_EQ(r.u32(offset + 4), side);
                // The stored height counts the colour rows and the mask rows together.
                EXPECT_EQ(r.u32(offset + 8), 2 * side);
                EXPECT_EQ(r.u16(offset + 14), 32u);
            }
        }
        EXPECT_FALSE(r.bad);
        EXPECT_EQ(sizes, (std::vector<std::uint32_t>{16, 20, 24, 32, 40, 48, 64, 256}));
    }
    EXPECT_EQ(readAsset("150/program.ico"), readAsset("200/program.ico"));
}

TEST(AssetsFormat, CloseButtonPressedLookEqualsNormalLook) {
    const Bytes normal = readAsset("btn_close_normal.gif");
    // Without this, two missing files would both read as empty and compare equal.
    ASSERT_FALSE(normal.empty());
    EXPECT_EQ(readAsset("btn_close_pressed.gif"), normal);
    EXPECT_NE(readAsset("btn_close_hover.gif"), normal);
}

}  // namespace
