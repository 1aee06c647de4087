#include "ui/power_warning_box.h"

#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr std::string_view kPostponeButton = "图形按钮3";
constexpr std::string_view kNote = "编辑框2";
// The keys' lines, below the count.
constexpr std::string_view kKeyLines[] = {"编辑框3", "编辑框4"};
constexpr int kCornerGap = 12;
// Its bottom-right button answers 取消; wide enough for its count on one line, tall enough for the
// keys. Its title names the action it warns of.
constexpr DialogFrameRow kFrame = messageBoxFrame(window::PowerWarningBox, "", kCancelButton, 50, 20);

} // namespace

// Asks the runtime each time instead of keeping a flag, so the answer holds even if the window was
// destroyed elsewhere.
bool PowerWarningBox::isOpen() { return rt_.windowExists(window::PowerWarningBox); }

void PowerWarningBox::show(std::string_view title, std::string_view count, std::int64_t secondsLeft) {
    if (isOpen()) {
        if (rt_.text(window::PowerWarningBox, dlg::编辑框1) == count) return;
        rt_.setText(window::PowerWarningBox, dlg::编辑框1, count);
        // Each second would be too many to hear; its opening was an alert.
        if (secondsLeft % 10 == 0 || secondsLeft <= 5) rt_.announce(window::PowerWarningBox, dlg::编辑框1);
        return;
    }
    rt_.openWindow(describe(title, count));
}

void PowerWarningBox::holdKeys() {
    const struct {
        std::string_view button;
        HotKey key;
        std::string_view does;
    } keys[] = {{dlg::图形按钮1, kCancelKey, "取消"}, {kPostponeButton, kPostponeKey, "推迟10分钟"}};
    std::size_t line = 0;
    for (const auto& k : keys)
        if (rt_.holdHotKey(window::PowerWarningBox, k.button, k.key))
            rt_.setText(window::PowerWarningBox, kKeyLines[line++], "按 " + hotKeyText(k.key) + " " + std::string(k.does));
}

void PowerWarningBox::showNote(std::string_view note) {
    if (isOpen()) rt_.setText(window::PowerWarningBox, kNote, note);
}

void PowerWarningBox::close() {
    if (isOpen()) rt_.destroyWindow(window::PowerWarningBox);
}

WindowDesc PowerWarningBox::describe(std::string_view title, std::string_view count) {
    const std::string caption = "    " + std::string(title) + " 版本：V0401";
    DialogFrameRow row = kFrame;
    row.caption = caption;
    WindowDesc w = dialogWindow(row);
    w.floating = true;
    w.onCreated = [this] {
        placeInCorner();
        holdKeys();
        rt_.playSound("open.wav");
    };
    ControlList c;
    // Left of 取消, in the frame box as 取消 is.
    auto& postpone = c.add(ControlKind::PictureButton, kPostponeButton, row.frameBox,
                           {row.okLeft - 80 - row.frame.left, row.okTop - row.frame.top, 76, 20}, "推迟10分钟(&P)");
    postpone.pictures = pictureSet("btn_postpone");
    postpone.onClick = [this] { actions_.postpone(); };
    addMessageText(c, row, {59, 37, row.width - 75, 18}, std::string(count));
    for (int i = 0; i < 2; ++i)
        addMessageText(c, row, {59, 55 + 16 * i, row.width - 75, 16}, "").name = std::string(kKeyLines[i]);
    addMessageText(c, row, {59, 89, row.width - 75, 18}, "").name = std::string(kNote);
    addWarningPicture(c, row);
    addDialogFrame(c, row, [this] { actions_.cancel(); }, [this] { actions_.close(); });
    w.controls = c.take();
    return w;
}

// The bottom-right corner of the screen that shows MainWindow; of the main screen while it is hidden.
void PowerWarningBox::placeInCorner() {
    const bool shown = rt_.windowExists(kMainWindow) && rt_.visible(kMainWindow, "");
    const Rect area = shown ? rt_.workAreaNear(rt_.geometry(kMainWindow, "", Geometry::Left) + 150,
                                               rt_.geometry(kMainWindow, "", Geometry::Top) + 97)
                            : rt_.workAreaNear(0, 0);
    rt_.setGeometry(window::PowerWarningBox, "", Geometry::Left, area.left + area.width - kFrame.width - kCornerGap);
    rt_.setGeometry(window::PowerWarningBox, "", Geometry::Top, area.top + area.height - kFrame.height - kCornerGap);
}

} // namespace oravix
