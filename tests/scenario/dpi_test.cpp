// Windows at 96 to 192 dpi: one rounding rule from the 96-dpi layout, the
// picture set nearest each DPI, and a move to a monitor of another DPI.
#include "tests/headless/driver.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

#include "runtime/control_kinds.h"
#include "runtime/dpi.h"
#include "ui/names.h"

#ifndef ORAVIX_ASSET_DIR
#error "ORAVIX_ASSET_DIR must name the assets folder"
#endif

namespace oravix {

std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << '{' << r.left << ", " << r.top << ", " << r.width << ", " << r.height << '}';
}

namespace test {
namespace {

constexpr int kDpis[] = {96, 120, 144, 168, 192};

// The rule worked out in floating point, apart from the code under test.
int nearest(double v) { return static_cast<int>(std::floor(v + 0.5)); }

struct Placed {
    std::string name, parent;
    ControlKind kind;
    Rect design;      // 96 dpi, in the parent
    int originX, originY;  // the parent's client origin in the window, 96 dpi
};

std::vector<Placed> placesOf(HeadlessRuntime& rt, std::string_view window) {
    std::vector<Placed> out;
    std::map<std::string, Placed> byName;
    for (const std::string& n : rt.controlNames(window)) {
        const ControlDesc& d = rt.control(window, n);
        out.push_back({n, d.parent, d.kind, d.rect, 0, 0});
        byName[n] = out.back();
    }
    for (Placed& p : out)
        for (std::string up = p.parent; !up.empty(); up = byName.at(up).parent) {
            p.originX += byName.at(up).design.left;
            p.originY += byName.at(up).design.top;
        }
    return out;
}

bool hasFace(ControlKind k) { return traitsOf(k).hasFace; }
bool isPicture(ControlKind k) { return k == ControlKind::Picture || k == ControlKind::PictureButton; }

// Every control's device rectangle is its 96-dpi edges, each rounded from its
// place in the window; controls that abut at 96 dpi abut at every DPI, and
// none that stay apart at 96 dpi come to overlap.
void checkLayout(HeadlessRuntime& rt, std::string_view window, int& abutting) {
    const std::vector<Placed> places = placesOf(rt, window);
    for (const Placed& p : places) {
        if (!hasFace(p.kind)) continue;
        SCOPED_TRACE(p.name);
        const double s = rt.dpi(window) / 96.0;
        const int ox = nearest(p.originX * s), oy = nearest(p.originY * s);
        const int l = nearest((p.originX + p.design.left) * s), t = nearest((p.originY + p.design.top) * s);
        const int r = nearest((p.originX + p.design.left + p.design.width) * s);
        const int b = nearest((p.originY + p.design.top + p.design.height) * s);
        EXPECT_EQ(rt.deviceRect(window, p.name), (Rect{l - ox, t - oy, r - l, b - t}));
    }
    for (const Placed& a : places)
        for (const Placed& b : places) {
            if (&a == &b || a.parent != b.parent || !hasFace(a.kind) || !hasFace(b.kind)) continue;
            if (rt.control(window, a.name).page != rt.control(window, b.name).page) continue;
            const Rect da = a.design, db = b.design;
            const Rect ea = rt.deviceRect(window, a.name), eb = rt.deviceRect(window, b.name);
            SCOPED_TRACE(a.name + " and " + b.name);
            const bool rows = da.top < db.top + db.height && db.top < da.top + da.height;
            const bool cols = da.left < db.left + db.width && db.left < da.left + da.width;
            if (rows && da.left + da.width == db.left) {
                abutting += isPicture(a.kind) || isPicture(b.kind);
                EXPECT_EQ(ea.left + ea.width, eb.left) << "a gap or an overlap side by side";
            }
            if (cols && da.top + da.height == db.top) {
                abutting += isPicture(a.kind) || isPicture(b.kind);
                EXPECT_EQ(ea.top + ea.height, eb.top) << "a gap or an overlap one above the other";
            }
            if (!(rows && cols)) {
                const bool apartX = ea.left + ea.width <= eb.left || eb.left + eb.width <= ea.left;
                const bool apartY = ea.top + ea.height <= eb.top || eb.top + eb.height <= ea.top;
                EXPECT_TRUE(apartX || apartY) << "apart at 96 dpi, overlapping at " << rt.dpi(window);
            }
        }
}

// Prints the whole layout when ORAVIX_PRINT_LAYOUT is set: one row per control,
// its 96-dpi place and its rectangle at each DPI.
void printLayout(const std::string& window, const std::map<int, std::map<std::string, Rect>>& at,
                 const std::vector<Placed>& places) {
    if (!std::getenv("ORAVIX_PRINT_LAYOUT")) return;
    std::cout << "| " << window << " control | 96 dpi";
    for (int dpi : kDpis)
        if (dpi != 96) std::cout << " | " << dpi << " dpi";
    std::cout << " |\n";
    for (const Placed& p : places) {
        if (!hasFace(p.kind)) continue;
        std::cout << "| " << p.name;
        for (int dpi : kDpis) std::cout << " | " << at.at(dpi).at(p.name);
        std::cout << " |\n";
    }
}

struct Opened {
    std::string window;
    std::vector<std::string> clicks;  // in MainWindow, to open it
};

const Opened kWindows[] = {
    {"MainWindow", {}},
    {"AboutAuthorWindow", {"超级按钮3", "超级按钮14"}},
    {"HelpWindow", {"超级按钮3", "超级按钮15"}},
    {"SoftwareNotesWindow", {"超级按钮3", "超级按钮13"}},
};

TEST(Dpi, EveryControlIsPlacedByOneRuleAndAbuttingPicturesStayAbutting) {
    for (const Opened& o : kWindows) {
        std::map<int, std::map<std::string, Rect>> at;
        std::vector<Placed> places;
        int abutting = 0;
        for (int dpi : kDpis) {
            SCOPED_TRACE(o.window + " at " + std::to_string(dpi) + " dpi");
            Driver p(std::make_shared<HeadlessSystem>());
            p.rt.setSystemDpi(dpi);
            ASSERT_EQ(p.start(), 0);
            auto check = [&] {
                EXPECT_EQ(p.rt.dpi(o.window), dpi);
                checkLayout(p.rt, o.window, abutting);
                places = placesOf(p.rt, o.window);
                for (const Placed& c : places) at[dpi][c.name] = p.rt.deviceRect(o.window, c.name);
                if (o.window != "MainWindow") p.rt.requestClose(o.window);
            };
            if (o.clicks.empty()) {
                check();
            } else {
                p.rt.onModal(check);
                for (const std::string& c : o.clicks) p.rt.click(kMain, c);
            }
        }
        printLayout(o.window, at, places);
        if (o.window == "MainWindow") {
            EXPECT_GT(abutting, 0) << "MainWindow has pictures that abut: the title strip";
        }
    }
}

// The rule by hand, for the pictures that a half pixel would spoil and the window itself.
TEST(Dpi, TableOfPlaces) {
    struct Case {
        const char* control;  // "": the window (its size only)
        Rect at[5];            // 96, 120, 144, 168, 192 dpi
    };
    const Case cases[] = {
        {"", {{0, 0, 300, 194}, {0, 0, 375, 243}, {0, 0, 450, 291}, {0, 0, 525, 340}, {0, 0, 600, 388}}},
        // the close button and the title icon, at both ends of the title strip
        {"图形按钮1", {{276, 1, 20, 20}, {345, 1, 25, 25}, {414, 2, 30, 30}, {483, 2, 35, 35}, {552, 2, 40, 40}}},
        {"图片框1", {{1, 1, 20, 20}, {1, 1, 25, 25}, {2, 2, 30, 30}, {2, 2, 35, 35}, {2, 2, 40, 40}}},
        // a 45-pixel button: 67.5 pixels at 144 dpi, rounded at its edges
        {"计时更改按钮", {{248, 88, 45, 20}, {310, 110, 56, 25}, {372, 132, 68, 30}, {434, 154, 79, 35}, {496, 176, 90, 40}}},
        // the start-up picture where the program shows it
        {"图片框2", {{43, 30, 250, 160}, {54, 38, 312, 200}, {65, 45, 375, 240}, {75, 53, 438, 280}, {86, 60, 500, 320}}},
    };
    for (int i = 0; i < 5; ++i) {
        Driver p(std::make_shared<HeadlessSystem>());
        p.rt.setSystemDpi(kDpis[i]);
        ASSERT_EQ(p.start(), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.control) + " at " + std::to_string(kDpis[i]));
            Rect got = p.rt.deviceRect(kMain, c.control);
            if (!*c.control) got.left = got.top = 0;
            EXPECT_EQ(got, c.at[i]);
        }
    }
}

TEST(Dpi, PictureSetNearestTheDpi) {
    const std::pair<int, int> sets[] = {{72, 100}, {96, 100}, {120, 100}, {121, 150}, {144, 150},
                                        {168, 150}, {169, 200}, {192, 200}, {288, 200}};
    for (auto [dpi, set] : sets) EXPECT_EQ(pictureSet(dpi), set) << dpi;
    EXPECT_EQ(pictureFor("btn_close_normal.gif", 96), "btn_close_normal.gif");
    EXPECT_EQ(pictureFor("btn_close_normal.gif", 144), "btn_close_normal.150.gif");
    EXPECT_EQ(pictureFor("program.ico", 192), "program.200.ico");
}

// Each picture MainWindow shows at each DPI names a file of that set, as the
// build embeds them: "x.150.gif" is assets/150/x.gif.
TEST(Dpi, EveryPictureShownExistsInItsSet) {
    for (int dpi : kDpis) {
        Driver p(std::make_shared<HeadlessSystem>());
        p.rt.setSystemDpi(dpi);
        ASSERT_EQ(p.start(), 0);
        int shown = 0;
        for (const std::string& n : p.rt.controlNames(kMain)) {
            const ControlDesc& d = p.rt.control(kMain, n);
            const PictureSource source = traitsOf(d.kind).picture;
            const bool drawn = source != PictureSource::None && (source != PictureSource::Icon || !d.icon.empty());
            if (!drawn) continue;
            for (int look = 0; look < 3; ++look) {
                const std::string asset = p.rt.pictureShown(kMain, n, look);
                SCOPED_TRACE(n + " at " + std::to_string(dpi) + ": " + asset);
                std::string file = asset;
                if (const int set = pictureSet(dpi); set != 100) {
                    const std::string tag = "." + std::to_string(set);
                    const size_t at = file.rfind(tag);
                    ASSERT_NE(at, std::string::npos);
                    file = std::to_string(set) + "/" + file.erase(at, tag.size());
                }
                EXPECT_TRUE(std::ifstream(std::string(ORAVIX_ASSET_DIR) + "/" + file).good());
                ++shown;
            }
        }
        EXPECT_GT(shown, 20);
    }
    Driver p(std::make_shared<HeadlessSystem>());
    p.rt.setSystemDpi(192);
    ASSERT_EQ(p.start(), 0);
    EXPECT_EQ(p.rt.pictureShown(kMain, "图形按钮1", 1), "btn_close_hover.200.gif");
    EXPECT_EQ(p.rt.pictureShown(kMain, "图片框1"), "program.200.ico");
}

// Moved to a monitor of 144 dpi (WM_DPICHANGED): the window takes the rectangle
// the system suggests and lays itself out as one opened at 144 dpi, with the
// 150 % pictures and 宋体 9 pt at 144 dpi; the program's 96-dpi view stays.
TEST(Dpi, ChangeOfDpiLaysTheWindowOutAgain) {
    Driver opened144(std::make_shared<HeadlessSystem>());
    opened144.rt.setSystemDpi(144);
    ASSERT_EQ(opened144.start(), 0);

    Driver p(std::make_shared<HeadlessSystem>());
    ASSERT_EQ(p.start(), 0);
    // A panel the user opened keeps its place through the change.
    p.rt.click(kMain, "超级按钮2");
    opened144.rt.click(kMain, "超级按钮2");
    EXPECT_EQ(p.rt.pictureShown(kMain, "图形按钮1"), "btn_close_normal.gif");
    EXPECT_EQ(p.rt.fontHeight(kMain, "标签1"), 12);
    const Rect before = p.rt.deviceRect(kMain, "");

    const Rect suggested{1920 + 75, 75, 450, 291};
    p.rt.changeDpi(kMain, 144, suggested);
    EXPECT_EQ(p.rt.deviceRect(kMain, ""), suggested);
    EXPECT_EQ(p.rt.geometry(kMain, "", Geometry::Left), 1330);  // 1995 / 1.5
    EXPECT_EQ(p.rt.geometry(kMain, "", Geometry::Width), 300);
    for (const std::string& n : p.rt.controlNames(kMain)) {
        SCOPED_TRACE(n);
        EXPECT_EQ(p.rt.deviceRect(kMain, n), opened144.rt.deviceRect(kMain, n));
        EXPECT_EQ(p.rt.geometry(kMain, n, Geometry::Left), opened144.rt.geometry(kMain, n, Geometry::Left));
    }
    EXPECT_EQ(p.rt.pictureShown(kMain, "图形按钮1"), "btn_close_normal.150.gif");
    EXPECT_EQ(p.rt.pictureShown(kMain, "超级按钮9"), "icon_shutdown.150.gif");
    EXPECT_EQ(p.rt.fontHeight(kMain, "标签1"), 18);
    int abutting = 0;
    checkLayout(p.rt, kMain, abutting);

    // And back to 96 dpi where it came from.
    p.rt.changeDpi(kMain, 96, before);
    EXPECT_EQ(p.rt.deviceRect(kMain, "图形按钮1"), (Rect{276, 1, 20, 20}));
    EXPECT_EQ(p.rt.pictureShown(kMain, "图形按钮1"), "btn_close_normal.gif");
}

} // namespace
} // namespace test
} // namespace oravix
