// AboutAuthorWindow: why the program exists. It opens where the platform puts
// it and moves beside MainWindow only when it is asked whether it may close.
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr DialogFrameRow kFrame = textWindowFrame(window::AboutAuthorWindow, "    关于作者 版本：V0401", "");

constexpr const char* kStoryStart =
    "　　我常常看着电影就睡着了，笔记本电脑开了一整夜。网上找来的定时关机软件都不合用，有的在Windows 2000下关不了机。";
constexpr const char* kStoryEnd =
    "于是自己写了这个小程序：到点关机，也能到点提醒。希望你也喜欢它！\n2004-01-06";

struct AboutAuthorWindow {
    Host& host;

    WindowDesc describe() {
        const DialogFrameRow& row = kFrame;
        WindowDesc w = dialogWindow(row);
        w.onCreated = [this] { host.runtime().playSound("open.wav"); };
        w.onCloseQuery = [this] { placeBesideMainWindow(host.runtime(), window::AboutAuthorWindow); };
        ControlList c;
        auto story = [&](std::string_view name, Rect r, const char* text) {
            auto& l = c.add(ControlKind::Label, name, row.group, inContentGroup(row, r), text);
            l.transparent = true;
            l.textColor = rgb(0x000000);
        };
        auto& icon = c.add(ControlKind::Picture, dlg::图片框1, row.group, inContentGroup(row, {17, 38, 56, 49}));
        icon.picture = "program.ico";
        icon.background = kFace;
        // The second part overlaps the first one's last three rows, where the first has no text:
        // lying above it, it keeps its own first line whole.
        story(dlg::透明标签2, {24, 101, 252, 60}, kStoryEnd);
        story(dlg::透明标签1, {72, 40, 208, 64}, kStoryStart);
        const auto close = [this] { closeDialog(host.runtime(), window::AboutAuthorWindow); };
        addDialogFrame(c, row, close, close);
        w.controls = c.take();
        return w;
    }
};

} // namespace

void openAboutAuthorWindow(Host& host) {
    AboutAuthorWindow about{host};
    host.runtime().loadModal(about.describe());
}

} // namespace oravix
