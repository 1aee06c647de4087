// ModeSelectDialog: prepares the task page of the kind of task chosen.
#include <initializer_list>
#include <string_view>

#include "engine/power_rows.h"
#include "ui/controls.h"
#include "ui/dialog_frame.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr std::string_view kDialog = window::ModeSelectDialog;
constexpr std::string_view kModeQuestion = "当前有任务在等待\r\n执行，切换将取消它。\r\n继续吗？";
constexpr DialogFrameRow kFrame = modeSelectFrame(kDialog, "    基本设置 版本：V0401", "请选择你的定时任务");

struct ModeSelectDialog {
    Host& host;
    Runtime& rt = host.runtime();

    WindowDesc describe() {
        const DialogFrameRow& row = kFrame;
        WindowDesc w = dialogWindow(row);
        w.initialFocus = std::string(dlg::定时单选框);  // the arrow keys walk the choices from there
        w.onCreated = [this] {
            rt.setVisible(kMainWindow, mainw::外形框2, false);
            rt.playSound("open.wav");
            placeBesideMainWindow(rt, kDialog);
        };
        ControlList c;
        const auto choice = [&](std::string_view name, Rect r, const char* caption, bool checked) {
            auto& radio = c.add(ControlKind::Radio, name, row.group, inContentGroup(row, r), caption);
            radio.background = kFace;
            radio.checked = checked;
        };
        choice(dlg::定时单选框, {17, 50, 44, 16}, "定时", true);
        choice(dlg::倒时单选框, {17, 70, 56, 16}, "倒计时", false);
        choice(dlg::其他单选框, {17, 90, 68, 16}, "其他任务", false);
        choice(dlg::完成单选框, {17, 110, 56, 16}, "完成后", false);
        addDialogFrame(c, row, [this] { applyModeChoice(); }, [this] { closeDialog(rt, kDialog); });
        w.controls = c.take();
        return w;
    }

    // Program writes: the clock-time fields' change handlers do not run, so an
    // armed target stays as it was.
    void clear(std::initializer_list<std::string_view> fields) {
        for (auto f : fields) rt.setText(kMainWindow, f, "");
    }

    int chosenPage() {
        int page = 0;
        for (auto radio : {dlg::定时单选框, dlg::倒时单选框, dlg::其他单选框, dlg::完成单选框}) {
            if (rt.checked(kDialog, radio) != 0) return page;
            ++page;
        }
        return -1;
    }

    void applyModeChoice() {
        using namespace mainw;
        // A choice clears the pages, which would leave what is armed firing unseen
        // or never: it is dropped first, and only if the user says so. The page
        // already shown is no change: with something armed it is left as it is.
        if (!armedWords(host.engine().cancellable()).empty()) {
            if (chosenPage() == rt.page(kMainWindow, 选择夹1)) {
                closeDialog(rt, kDialog);
                return;
            }
            if (!mayDropArmed(host, kModeQuestion)) return;
            host.engine().cancelArmed();
        }
        rt.playSound("close.wav");
        // The page chosen shows its first power choice; the other pages none.
        const PowerCode first = kPowerRows[0].code;
        if (rt.checked(kDialog, dlg::定时单选框) != 0) {
            rt.setPage(kMainWindow, 选择夹1, 0);
            clear({时编辑框1, 分编辑框1, 秒编辑框1, 编辑框1, 编辑框2, 编辑框3});
            showPowerChoice(rt, PowerPage::Countdown, std::nullopt);
            clearThirdPageTasks(rt);
            showPowerChoice(rt, PowerPage::Clock, first);
            showScheduleButtons(rt, CommandButtons::Clock);
        } else if (rt.checked(kDialog, dlg::倒时单选框) != 0) {
            showScheduleButtons(rt, CommandButtons::Countdown);
            rt.setPage(kMainWindow, 选择夹1, 1);
            clear({时编辑框1, 分编辑框1, 秒编辑框1, 时编辑框, 分编辑框, 秒编辑框});
            showPowerChoice(rt, PowerPage::Clock, std::nullopt);
            showPowerChoice(rt, PowerPage::Countdown, first);
            clearThirdPageTasks(rt);
        } else if (rt.checked(kDialog, dlg::其他单选框) != 0) {
            rt.setPage(kMainWindow, 选择夹1, 2);
            clear({时编辑框, 分编辑框, 秒编辑框, 编辑框1, 编辑框2, 编辑框3});
            showPowerChoice(rt, PowerPage::Countdown, std::nullopt);
            showPowerChoice(rt, PowerPage::Clock, std::nullopt);
            showScheduleButtons(rt, CommandButtons::Clock);
        } else if (rt.checked(kDialog, dlg::完成单选框) != 0) {
            rt.setPage(kMainWindow, 选择夹1, 3);
            clear({时编辑框, 分编辑框, 秒编辑框, 时编辑框1, 分编辑框1, 秒编辑框1, 编辑框1, 编辑框2, 编辑框3});
            showPowerChoice(rt, PowerPage::Clock, std::nullopt);
            showPowerChoice(rt, PowerPage::Countdown, std::nullopt);
            clearThirdPageTasks(rt);
            showPowerChoice(rt, PowerPage::Watch, first);
            showScheduleButtons(rt, CommandButtons::Watch);
        }
        rt.destroyWindow(kDialog);
    }
};

} // namespace

void openModeSelectDialog(Host& host) {
    ModeSelectDialog dialog{host};
    host.runtime().loadModal(dialog.describe());
}

} // namespace oravix
