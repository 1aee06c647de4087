/*
 * Simulates a windowed program's runtime in memory. Windows are kept as live copies of their
 * descriptions, so a control's desc holds its present state, and the clocks move when a caller
 * moves them. Property setters stand for program writes and run no change handlers, while input
 * calls such as click, type and paste first ask reach whether a user could get at the control,
 * then change state and run its handler. Dialogs, menus and program starts take their outcome from
 * queues, which must be filled beforehand, and leave a line in a log. Several runtimes can share
 * one HeadlessSystem, which holds named objects, hot keys and the channel between copies.
 */
#include "runtime/headless/headless_runtime.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "runtime/access_keys.h"
#include "runtime/control_kinds.h"
#include "runtime/dpi.h"
#include "runtime/edit_rules.h"

namespace oravix {
namespace {

// As the real runtime: a whole-second clock only at a period of a second.
bool onTheSecond(const ControlDesc& timer) { return timer.onTheSecond && timer.period == 1000; }

// Misuse, such as a misspelt name or a wrong kind, ends in a logic_error. Conditions a running
// program can meet are reported through return values instead.
[[noreturn]] void fail(std::string what) { throw std::logic_error(std::move(what)); }

// An empty handler does nothing, so descriptions may leave handlers unset. After the call,
// references and pointers to windows or controls may dangle; callers here return, or look the
// thing up again by name.
void call(const Handler& h) {
    if (!h) return;
    Handler copy = h;  // the handler may destroy the window that holds it
    copy();
}

// An empty queue yields a default T: an empty function, string or optional. Callers take that as
// "nothing was scripted" and carry on with their default outcome.
template <class T>
T takeFront(std::deque<T>& queue) {
    if (queue.empty()) return T{};
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

} // namespace

// Counts open handles over all runtimes of the system. An object leaves the map with its last
// handle, so an unknown name and a closed one both give 0.
int HeadlessSystem::references(std::string_view name) const {
    const auto it = objects_.find(name);
    return it == objects_.end() ? 0 : it->second;
}

// Without a system the runtime gets one of its own and shares nothing. The system keeps the plain
// address of this object, so the runtime must stay where it is until the destructor takes it off
// the list.
HeadlessRuntime::HeadlessRuntime(DateTime start, std::shared_ptr<HeadlessSystem> system)
    : system_(system ? std::move(system) : std::make_shared<HeadlessSystem>()), wallMs_(toWallMs(start)) {
    system_->runtimes_.push_back(this);
}

HeadlessRuntime::~HeadlessRuntime() {
    // The process ends: the system drops its handles.
    while (!mappings_.empty()) closeHandle(mappings_.begin()->first);
    // Another runtime may still hold a handle to an object this one created, and then closeHandle
    // leaves the holder entry in place. It must go here, or sendToRunningCopy would follow a
    // pointer to a destroyed runtime.
    std::erase_if(system_->holders_, [this](const auto& h) { return h.second == this; });
    std::erase(system_->runtimes_, this);
}

// The squatter is cleared before anyone is told, so a callback that sends at once already finds
// the channel free. Callbacks must not create or destroy runtimes of this system, because the loop
// walks the live list.
void HeadlessSystem::releaseChannel() {
    squatter = nullptr;
    for (HeadlessRuntime* r : runtimes_)
        if (r->orders_ && r->channelHeld_) r->channelHeld_(true);
}

// An empty handler stops the taking of orders and drops the held callback with it. If a squatter
// has the channel now, held(false) runs inside this call; held(true) follows from releaseChannel.
void HeadlessRuntime::acceptOrders(std::function<std::string(std::string_view)> handler, std::function<void(bool)> held) {
    orders_ = std::move(handler);
    channelHeld_ = orders_ ? std::move(held) : nullptr;
    if (orders_ && system_->squatter && channelHeld_) channelHeld_(false);
}

// In memory an order reaches its copy at once, so it is always in time.
CopyReply HeadlessRuntime::sendToRunningCopy(std::string_view text, int timeoutMs, std::string_view instanceObject) {
    // Recorded before any check, so a send that gets no answer is in the log too. The timeout has
    // no effect beyond this line.
    record("send " + std::string(text) + " within " + std::to_string(timeoutMs));
    // A squatter comes before everything else, even hung copies: it receives the text, and the
    // sender learns that the other side is not the copy.
    if (system_->squatter) {
        system_->squatter(text);
        return {CopyReply::Kind::NotTheCopy, {}};
    }
    if (system_->copiesHung) return {};
    const auto holder = system_->holders_.find(instanceObject);
    // The default reply covers an object nobody holds, a holder that takes no orders, and this
    // runtime being the holder itself, which must not answer its own order.
    if (holder == system_->holders_.end() || holder->second == this || !holder->second->orders_) return {};
    const auto handler = holder->second->orders_;  // may stop taking orders
    return {CopyReply::Kind::Answered, handler(text)};
}

// The arguments a and b are logged as "start copy a b" whether or not the start succeeds. Without
// a startCopy hook the start fails.
bool HeadlessRuntime::startDetachedCopy(const std::vector<std::string>& args) {
    std::string line = "start copy";
    for (const auto& a : args) line += " " + a;
    record(line);
    return system_->startCopy && system_->startCopy(args);
}

bool HeadlessRuntime::printToParentConsole(std::string_view text) {
    // With no parent console the text is dropped and not even logged.
    if (!console_) return false;
    record("console " + std::string(text));
    return true;
}

// ---- lookup -------------------------------------------------------------

HeadlessRuntime::Window* HeadlessRuntime::findWindow(std::string_view name) {
    const auto it = windows_.find(name);
    return it == windows_.end() ? nullptr : it->second.get();
}

// For names that must exist. Callers for which a missing window is an ordinary answer use
// findWindow and test for null.
HeadlessRuntime::Window& HeadlessRuntime::window(std::string_view name) {
    if (Window* w = findWindow(name)) return *w;
    fail("no window named " + std::string(name));
}

// The index maps a name to a position in controls. Only build adds controls, and none is removed
// singly, so positions and references hold until the window is destroyed.
HeadlessRuntime::Control& HeadlessRuntime::controlIn(Window& w, std::string_view name) {
    const auto it = w.index.find(name);
    if (it == w.index.end()) fail("no control named " + std::string(name) + " in " + w.desc.name);
    return w.controls[it->second];
}

HeadlessRuntime::Control& HeadlessRuntime::controlOf(std::string_view window, std::string_view name, ControlKind kind) {
    Control& c = controlIn(this->window(window), name);
    if (c.desc.kind != kind) fail(std::string(name) + " is not a control of the kind asked for");
    return c;
}

const ControlDesc& HeadlessRuntime::control(std::string_view window, std::string_view name) {
    return controlIn(this->window(window), name).desc;
}

// ---- properties ---------------------------------------------------------

std::string HeadlessRuntime::text(std::string_view window, std::string_view control) {
    // Here and in the other property calls that accept it, an empty control name means the window
    // itself.
    Window& w = this->window(window);
    return control.empty() ? w.desc.caption : controlIn(w, control).desc.text;
}

void HeadlessRuntime::setText(std::string_view window, std::string_view control, std::string_view text) {
    // A program write: no content-changed handler runs.
    Window& w = this->window(window);
    // As the real runtime: a control already showing the text is not written (an
    // edit box always is, its caret goes back to the start).
    if (!control.empty()) {
        const ControlDesc& d = controlIn(w, control).desc;
        if (!traitsOf(d.kind).typed && d.text == text) return;
    }
    // Noted after the check for an unchanged text, so the list of watched writes shows only writes
    // that were really made.
    noteWrite(window, control, "text", text);
    (control.empty() ? w.desc.caption : controlIn(w, control).desc.text) = std::string(text);
}

bool HeadlessRuntime::enabled(std::string_view window, std::string_view control) {
    Window& w = this->window(window);
    return control.empty() ? w.enabled : controlIn(w, control).desc.enabled;
}

void HeadlessRuntime::setEnabled(std::string_view window, std::string_view control, bool on) {
    Window& w = this->window(window);
    // An unchanged control is left alone and not noted. For a window the write is noted every
    // time.
    if (!control.empty() && controlIn(w, control).desc.enabled == on) return;
    noteWrite(window, control, "enabled", on ? "1" : "0");
    // Focus must move while the control still counts as usable. Then tabStops still lists the
    // focused control and the search starts from its place; with the flag cleared first, the
    // search would start at the head of the list.
    if (!control.empty() && !on) handOnFocus(w, controlIn(w, control));
    (control.empty() ? w.enabled : controlIn(w, control).desc.enabled) = on;
}

bool HeadlessRuntime::visible(std::string_view window, std::string_view control) {
    Window& w = this->window(window);
    return control.empty() ? w.visible : controlIn(w, control).desc.visible;
}

void HeadlessRuntime::setVisible(std::string_view window, std::string_view control, bool on) {
    Window& w = this->window(window);
    // A window shown again is a real request (it comes to the front); a control is not.
    if (!control.empty() && controlIn(w, control).desc.visible == on) return;
    noteWrite(window, control, "visible", on ? "1" : "0");
    // Same order as in setEnabled: the focus is handed on before the control is hidden, so that
    // its neighbours in tab order can be found.
    if (!control.empty() && !on) handOnFocus(w, controlIn(w, control));
    (control.empty() ? w.visible : controlIn(w, control).desc.visible) = on;
}

int HeadlessRuntime::checked(std::string_view window, std::string_view control) {
    return controlIn(this->window(window), control).desc.checked;
}

void HeadlessRuntime::setChecked(std::string_view window, std::string_view control, int state) {
    // Siblings of a radio keep their state, as with a direct check-state write.
    int& checked = controlIn(this->window(window), control).desc.checked;
    // The same state again is no write. The comparison is on the number itself, so different
    // nonzero states count as different.
    if (checked == state) return;
    noteWrite(window, control, "checked", std::to_string(state));
    checked = state;
}

int HeadlessRuntime::period(std::string_view window, std::string_view timer) {
    return controlOf(window, timer, ControlKind::Timer).desc.period;
}

std::int64_t HeadlessRuntime::firstDue(const ControlDesc& timer) const {
    // Whole-second clocks tick as the wall clock's second turns.
    const std::int64_t intoSecond = onTheSecond(timer) ? ((wallMs_ % 1000) + 1000) % 1000 : 0;
    // With the wall clock 300 ms into a second, a whole-second timer falls due in 1000 - 300 = 700
    // ms; exactly on the turn it waits the full 1000. Other timers subtract nothing. The double
    // remainder keeps intoSecond within 0 to 999 even for wall times below zero.
    return monoMs_ + timer.period - intoSecond;
}

void HeadlessRuntime::setPeriod(std::string_view window, std::string_view timer, int ms) {
    Control& c = controlOf(window, timer, ControlKind::Timer);
    // Noted even when the period is the same as before, because the write has an effect: it starts
    // the countdown anew. The note shows the value as passed, before it is clamped.
    noteWrite(window, timer, "period", std::to_string(ms));
    // The period must be stored before firstDue reads it. Zero or less stops the timer, and an
    // empty due is what marks a timer as stopped.
    c.desc.period = std::max(ms, 0);
    if (ms > 0)
        c.due = firstDue(c.desc);
    else
        c.due.reset();
}

int HeadlessRuntime::page(std::string_view window, std::string_view tab) {
    return controlOf(window, tab, ControlKind::Tab).currentPage;
}

// Runs no onClick, unlike selectPage, which plays the user. The index is not checked against the
// pages: one that no control is on leaves all controls placed directly on the tab out of reach.
void HeadlessRuntime::setPage(std::string_view window, std::string_view tab, int index) {
    noteWrite(window, tab, "page", std::to_string(index));
    controlOf(window, tab, ControlKind::Tab).currentPage = index;
}

int HeadlessRuntime::position(std::string_view window, std::string_view progress) {
    return controlOf(window, progress, ControlKind::Progress).desc.position;
}

std::vector<std::string> HeadlessRuntime::items(std::string_view window, std::string_view dropDown) {
    return controlOf(window, dropDown, ControlKind::DropDown).desc.items;
}

// Replaces the list but not the text shown, even if that text is no longer among the items. The
// items "a" and "b" are noted as "a|b".
void HeadlessRuntime::setItems(std::string_view window, std::string_view dropDown, const std::vector<std::string>& items) {
    auto& now = controlOf(window, dropDown, ControlKind::DropDown).desc.items;
    if (now == items) return;
    std::string all;
    for (const auto& item : items) all += (all.empty() ? "" : "|") + item;
    noteWrite(window, dropDown, "items", all);
    now = items;
}

void HeadlessRuntime::setPosition(std::string_view window, std::string_view progress, int value) {
    int& position = controlOf(window, progress, ControlKind::Progress).desc.position;
    if (position == value) return;
    noteWrite(window, progress, "position", std::to_string(value));
    position = value;
}

namespace {
// Gives a reference into the rectangle, so setGeometry writes through it. Height is returned after
// the switch so that each path ends in a return.
int& part(Rect& r, Geometry g) {
    switch (g) {
    case Geometry::Left: return r.left;
    case Geometry::Top: return r.top;
    case Geometry::Width: return r.width;
    case Geometry::Height: break;
    }
    return r.height;
}
} // namespace

// These are the unscaled units of the description. deviceRect gives the place in device pixels.
int HeadlessRuntime::geometry(std::string_view window, std::string_view control, Geometry g) {
    Window& w = this->window(window);
    return part(control.empty() ? w.desc.rect : controlIn(w, control).desc.rect, g);
}

// A fixed estimate in place of real font metrics: 6 px for an ASCII character, 12 for a longer
// UTF-8 sequence, and 4 px of the width kept free. "abc" and one accented letter need 3 * 6 + 12 =
// 30, so they fit a width of 34 but not 33.
bool fitsWidth(std::string_view text, int width) {
    int px = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) px += 6;
        else if (b >= 0xC0) px += 12;  // a lead byte; what follows it adds nothing
    }
    return px <= width - 4;
}

bool HeadlessRuntime::textFits(std::string_view window, std::string_view control, std::string_view text) {
    return fitsWidth(text, controlIn(this->window(window), control).desc.rect.width);
}

void HeadlessRuntime::setGeometry(std::string_view window, std::string_view control, Geometry g, int value) {
    Window& w = this->window(window);
    // Indexed by the value of g, so the names must stay in the order of the Geometry enumerators.
    static constexpr const char* kParts[] = {"left", "top", "width", "height"};
    int& side = part(control.empty() ? w.desc.rect : controlIn(w, control).desc.rect, g);
    // A window's write goes through even when the value is unchanged, as with its other
    // properties.
    if (!control.empty() && side == value) return;
    noteWrite(window, control, kParts[static_cast<int>(g)], std::to_string(value));
    side = value;
    // Only a window stores its device rectangle, so it must be refreshed here. A control's is
    // worked out on each request.
    if (control.empty()) w.device = scaleWindowRect(w.desc.rect, w.dpi);
}

// ---- screens ------------------------------------------------------------

void HeadlessRuntime::changeDpi(std::string_view window, int dpi, Rect suggested) {
    // The suggested rectangle is in device pixels and is taken as it stands; the unscaled one is
    // derived back from it so that both agree. Controls need no update, since deviceRect,
    // fontHeight and pictureShown read the window's DPI when asked.
    Window& w = this->window(window);
    if (dpi <= 0) fail("no DPI " + std::to_string(dpi));
    w.dpi = dpi;
    w.device = suggested;
    w.desc.rect = {unscaleCoord(suggested.left, dpi), unscaleCoord(suggested.top, dpi),
                   unscaleCoord(suggested.width, dpi), unscaleCoord(suggested.height, dpi)};
}

int HeadlessRuntime::dpi(std::string_view window) { return this->window(window).dpi; }

Rect HeadlessRuntime::deviceRect(std::string_view window, std::string_view control) {
    Window& w = this->window(window);
    if (control.empty()) return w.device;
    const Control& c = controlIn(w, control);
    int x = 0, y = 0;
    // Offsets are summed unscaled and handed to scaleRect together. For a control in a group at
    // left 10 on a page at left 20, x becomes 30. The lookup needs no test for a missing parent,
    // because build refused broken chains.
    for (std::string_view up = c.desc.parent; !up.empty();) {
        const ControlDesc& p = w.controls[w.index.find(up)->second].desc;
        x += p.rect.left;
        y += p.rect.top;
        up = p.parent;
    }
    return scaleRect(c.desc.rect, x, y, w.dpi);
}

std::string HeadlessRuntime::pictureShown(std::string_view window, std::string_view control, int look) {
    Window& w = this->window(window);
    const ControlDesc& d = controlIn(w, control).desc;
    std::string asset;
    // A look outside 0 to 2 counts as look 0, and a look without a picture of its own falls back
    // to the first picture as well.
    const std::size_t i = look >= 0 && look < 3 ? static_cast<std::size_t>(look) : 0;
    switch (traitsOf(d.kind).picture) {
    case PictureSource::Picture: asset = d.picture; break;
    case PictureSource::ThreeLooks: asset = d.pictures[i].empty() ? d.pictures[0] : d.pictures[i]; break;
    case PictureSource::Icon: asset = d.icon; break;
    case PictureSource::None: fail("control " + d.name + " shows no picture");
    }
    return pictureFor(asset, w.dpi);
}

std::vector<std::string> HeadlessRuntime::controlNames(std::string_view window) {
    std::vector<std::string> out;
    for (const Control& c : this->window(window).controls) out.push_back(c.desc.name);
    return out;
}

int HeadlessRuntime::fontHeight(std::string_view window, std::string_view control) {
    Window& w = this->window(window);
    const ControlDesc& d = controlIn(w, control).desc;
    // A control without a font of its own is measured as 12 px high before scaling.
    return fontHeightAt(d.font ? d.font->heightPx : 12, w.dpi);
}

void HeadlessRuntime::noteWrite(std::string_view window, std::string_view control, std::string_view what,
                                std::string_view value) {
    // Only the one watched window is noted; with none watched, nothing is. Disabling control ok in
    // window main gives "main.ok enabled 0", hiding the window itself "main visible 0".
    if (watched_.empty() || window != watched_) return;
    std::string entry(window);
    if (!control.empty()) entry.append(".").append(control);
    entry.append(" ").append(what).append(" ").append(value);
    writes_.push_back(std::move(entry));
}

// ---- windows ------------------------------------------------------------

HeadlessRuntime::Window& HeadlessRuntime::build(const WindowDesc& desc) {
    // Until the emplace at the end the window belongs to this function alone, so a failed check
    // leaves no half-built window behind.
    if (findWindow(desc.name)) fail("window " + desc.name + " exists already");
    auto w = std::make_unique<Window>();
    w->desc = desc;
    // The controls live on in w->controls, where their state changes. A second copy left in desc
    // would go stale.
    w->desc.controls.clear();
    w->serial = nextSerial_++;
    // Serials are not reused within a runtime, so neither are handles: serial 3 gives 0x10030.
    w->handle = 0x10000 + static_cast<NativeHandle>(w->serial) * 0x10;
    w->dpi = systemDpi_;
    w->device = scaleWindowRect(desc.rect, w->dpi);
    for (const ControlDesc& c : desc.controls) {
        // The size before the push is the position the control is about to get, so index and
        // vector stay in step.
        if (!w->index.emplace(c.name, w->controls.size()).second) fail("control " + c.name + " twice in " + desc.name);
        Control control{c, 0, std::nullopt};
        if (c.kind == ControlKind::Timer && c.period > 0) control.due = firstDue(c);
        w->controls.push_back(std::move(control));
    }
    for (const Control& c : w->controls) {
        // Parents must exist and lead back to the client area.
        std::string_view parent = c.desc.parent;
        // A sound chain has no more steps than there are controls, so a longer one must be a loop.
        // If two controls name each other as parent, depth reaches 3, which is more than 2, and
        // the build fails. Later walks up the parents rely on this to end.
        for (std::size_t depth = 0; !parent.empty(); ++depth) {
            const auto it = w->index.find(parent);
            if (it == w->index.end() || depth > w->controls.size())
                fail("control " + c.desc.name + " has a broken parent chain in " + desc.name);
            parent = w->controls[it->second].desc.parent;
        }
    }
    // The window sits on the heap, so this reference stays good when the pointer moves into the
    // map.
    Window& result = *w;
    windows_.emplace(desc.name, std::move(w));
    return result;
}

void HeadlessRuntime::loadStartupWindow(const WindowDesc& desc) {
    build(desc);
    // Set before the created handler runs: if that handler destroys the window, destroyWindow must
    // already know that this ends the message loop.
    startupWindow_ = desc.name;
    call(desc.onCreated);
}

void HeadlessRuntime::loadModal(const WindowDesc& desc) {
    record("open " + desc.name);
    // The script belongs to this window even if its created handler opens another.
    const std::function<void()> script = takeFront(modalScripts_);
    build(desc);
    call(desc.onCreated);
    // The script plays what happens while the modal window is open. The call then returns as a
    // modal call would, with the window gone: if neither the handler nor the script closed it, it
    // is destroyed here.
    if (script) script();
    if (findWindow(desc.name)) destroyWindow(desc.name);
}

// Leaves out each opening of the window together with a sound directly after it. From "open x",
// "sound a", "music b" only "music b" remains for window x; a sound that follows something else is
// kept.
std::vector<std::string> HeadlessRuntime::requestsBesides(std::string_view window) const {
    const std::string opened = "open " + std::string(window);
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        if (requests_[i] != opened) {
            rest.push_back(requests_[i]);
            continue;
        }
        if (i + 1 < requests_.size() && requests_[i + 1].rfind("sound ", 0) == 0) ++i;
    }
    return rest;
}

void HeadlessRuntime::openWindow(const WindowDesc& desc) {
    record("open " + desc.name);
    build(desc);
    call(desc.onCreated);
    // Shown without the focus, it is an alert, as the real backend raises it.
    if (desc.floating && shown(desc.name, "")) readerEvents_.push_back("alert " + desc.name);
}

void HeadlessRuntime::destroyWindow(std::string_view window) {
    // A copy, because the view may point into the window's own description, which is freed below
    // while the name is still needed.
    const std::string name(window);
    Window& w = this->window(name);
    // A handler run below may ask for the same window's destruction again. That inner call returns
    // here, so the handlers run once and the outer call finishes the work.
    if (w.destroying) return;
    w.destroying = true;
    // Asked whether it may close first; the answer does not stop it.
    call(w.desc.onCloseQuery);
    // The window is still in the map while both handlers run, so they can read its controls and
    // properties.
    call(w.desc.onDestroying);
    releaseHotKeys(name);
    announced_.forget(name + '\n');
    const auto it = windows_.find(name);
    if (it != windows_.end()) {
        // The place is kept for placeWhenDestroyed, since the window itself is gone after the next
        // line. A later window of the same name overwrites it when destroyed.
        destroyedPlaces_[name] = it->second->desc.rect;
        windows_.erase(it);
    }
    if (name == startupWindow_) loopEnded_ = true;
}

// Tells of the last destruction under this name, even if a new window with the name is open by
// now.
std::optional<Rect> HeadlessRuntime::placeWhenDestroyed(std::string_view window) const {
    const auto it = destroyedPlaces_.find(window);
    if (it == destroyedPlaces_.end()) return std::nullopt;
    return it->second;
}

bool HeadlessRuntime::windowExists(std::string_view name) { return findWindow(name) != nullptr; }

void HeadlessRuntime::enableDrag(std::string_view name) { window(name).drag = true; }

bool HeadlessRuntime::dragEnabled(std::string_view name) { return window(name).drag; }

NativeHandle HeadlessRuntime::nativeHandle(std::string_view name) { return window(name).handle; }

Rect HeadlessRuntime::workAreaNear(int left, int top) {
    // Distance from the point to each area; the first of the nearest wins.
    const auto distance = [&](const Rect& r) {
        // Zero inside the area, otherwise the gap to the nearest edge pixel. For an area from 0
        // with width 1920, 1919 gives 0, 1920 gives 1 and -5 gives 5. The wide type keeps the
        // squares from overflowing.
        const long long dx = left < r.left ? r.left - left : std::max(0, left - (r.left + r.width - 1));
        const long long dy = top < r.top ? r.top - top : std::max(0, top - (r.top + r.height - 1));
        return dx * dx + dy * dy;
    };
    // min_element on an empty list returns its end, which must not be dereferenced.
    if (workAreas_.empty()) fail("no monitor");
    return *std::min_element(workAreas_.begin(), workAreas_.end(),
                             [&](const Rect& a, const Rect& b) { return distance(a) < distance(b); });
}

// Returns at once. Time and input come from the caller through advance, click and the like, not
// from a queue.
void HeadlessRuntime::runMessageLoop() {}

// Must not return, just as a real exit does not. The exception unwinds to expectExit, so nothing
// on the way may swallow it.
void HeadlessRuntime::exitProcess(int code) {
    record("exit " + std::to_string(code));
    exitCode_ = code;
    throw HeadlessExit{code};
}

// ---- readers and session keys ---------------------------------------------

// The window shown, and the control too with each of its containers, on their pages and in view.
bool HeadlessRuntime::shown(std::string_view window, std::string_view control) {
    // A missing window is simply not shown, but an unknown control in an existing window throws.
    // Unlike reach, this ignores whether things are enabled: a disabled control can still be read.
    Window* w = findWindow(window);
    if (!w || !w->visible) return false;
    if (control.empty()) return true;
    const Control& target = controlIn(*w, control);
    for (const Control* c = &target;;) {
        if (!c->desc.visible) return false;
        if (c->desc.parent.empty()) break;
        const Control& parent = controlIn(*w, c->desc.parent);
        // The page number counts only directly below a tab; under other containers it is ignored.
        if (parent.desc.kind == ControlKind::Tab && c->desc.page != parent.currentPage) return false;
        c = &parent;
    }
    return inView(*w, target);
}

// The key is window, newline, control, as announce builds it; an empty control part means the
// window. A name change that is out of sight when its time comes is dropped, not kept for later.
void HeadlessRuntime::tellReaders(const std::string& key) {
    const auto cut = key.find('\n');
    const std::string window = key.substr(0, cut), control = key.substr(cut + 1);
    if (!shown(window, control)) return;
    readerEvents_.push_back("name " + window + (control.empty() ? "" : "." + control));
}

void HeadlessRuntime::announceDue() {
    for (const std::string& key : announced_.due(monoMs_)) tellReaders(key);
}

void HeadlessRuntime::announce(std::string_view window, std::string_view control) {
    Window& w = this->window(window);
    if (!control.empty()) controlIn(w, control);  // a misspelt name fails loudly
    const std::string key = std::string(window) + '\n' + std::string(control);
    // If ask holds the change back, nothing is told here. advance sends it through announceDue
    // when its time has come.
    if (announced_.ask(key, monoMs_)) tellReaders(key);
}

void HeadlessRuntime::alert(std::string_view window, std::string_view control) {
    Window& w = this->window(window);
    if (!control.empty()) controlIn(w, control);
    // Also for a control out of view: its name changes were counted all the same.
    announced_.restart(std::string(window) + '\n' + std::string(control));
    if (!shown(window, control)) return;
    readerEvents_.push_back("alert " + std::string(window) + (control.empty() ? "" : "." + std::string(control)));
}

bool HeadlessRuntime::holdHotKey(std::string_view window, std::string_view control, HotKey key) {
    Window& w = this->window(window);
    // Looked up only for its check: an unknown control throws before a key is taken in its name.
    controlIn(w, control);
    const std::string text = hotKeyText(key);
    const auto& elsewhere = system_->hotKeysHeldElsewhere;
    if (std::find(elsewhere.begin(), elsewhere.end(), text) != elsewhere.end()) return false;
    // The list includes this runtime, so a second request for a key it already holds is refused as
    // well, even from the same control.
    for (HeadlessRuntime* other : system_->runtimes_)
        for (const HeldKey& k : other->hotKeys_)
            if (k.key == key) return false;  // the system gives a combination to one window
    hotKeys_.push_back({std::string(window), std::string(control), key});
    return true;
}

void HeadlessRuntime::releaseHotKeys(std::string_view window) {
    std::erase_if(hotKeys_, [&](const HeldKey& k) { return k.window == window; });
}

// Tells whether this runtime holds the key, not whether a handler ran: a hidden or disabled
// control uses up the key and still gives true. A check box is not toggled, as only onClick runs.
bool HeadlessRuntime::pressHotKey(HotKey key) {
    const auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const HeldKey& k) { return k.key == key; });
    if (it == hotKeys_.end()) return false;
    Window* w = findWindow(it->window);
    if (!w) return false;
    Control& c = controlIn(*w, it->control);
    // Pressed wherever the focus is, as a click would but without taking it.
    if (!shown(it->window, it->control) || !c.desc.enabled) return true;
    call(c.desc.onClick);
    return true;
}

std::string HeadlessRuntime::hotKeyOf(std::string_view window, std::string_view control) const {
    for (const HeldKey& k : hotKeys_)
        if (k.window == window && k.control == control) return hotKeyText(k.key);
    return {};
}

void HeadlessRuntime::messageBox(std::string_view text) {
    record("message " + std::string(text));
    // The script stands for the time the box is open. It is off the queue before it runs, so a box
    // opened inside it takes the next script.
    if (const auto script = takeFront(messageScripts_)) script();
}

std::string HeadlessRuntime::runFileDialog(std::string_view window, std::string_view dialog) {
    Control& c = controlOf(window, dialog, ControlKind::FileDialog);
    record("filedialog " + std::string(dialog));
    // The path the dialog started from, saved before an answer overwrites it.
    fileDialogOpenedAt_ = c.desc.text;
    // Without an answer, whether the queue is empty or holds an empty entry, the text stays and
    // the old path is returned.
    if (auto answer = takeFront(fileAnswers_)) c.desc.text = std::move(*answer);
    return c.desc.text;
}

// ---- clocks and timers --------------------------------------------------

DateTime HeadlessRuntime::now() { return fromWallMs(wallMs_); }

std::int64_t HeadlessRuntime::monotonicMs() { return monoMs_; }

// Moves only the wall clock. Due times are on the monotonic clock and stay as they are; a
// whole-second timer picks up the new second when its next due time is computed.
void HeadlessRuntime::setWallClock(const DateTime& t) { wallMs_ = toWallMs(t); }

// Both clocks move together and nothing fires; delivering what has fallen due is left to the
// caller.
void HeadlessRuntime::moveClocks(std::int64_t ms) {
    monoMs_ += ms;
    wallMs_ += ms;
}

// Finds the next tick up to and including limit. Ties go to the older window, then to the control
// described first, so runs repeat exactly. The name is copied into the result, which therefore
// does not depend on the window staying alive.
std::optional<HeadlessRuntime::Due> HeadlessRuntime::earliestDue(std::int64_t limit) {
    std::optional<Due> best;
    for (const auto& [name, w] : windows_) {
        for (std::size_t i = 0; i < w->controls.size(); ++i) {
            const Control& c = w->controls[i];
            if (c.desc.kind != ControlKind::Timer || !c.due || *c.due > limit) continue;
            if (!best || std::tie(*c.due, w->serial, i) < std::tie(best->at, best->serial, best->index))
                best = Due{*c.due, w->serial, i, name};
        }
    }
    return best;
}

// Steps from one due moment to the next, so that each handler sees the clocks at its own time. The
// search starts afresh on each turn because a handler may open or destroy windows or change
// periods.
void HeadlessRuntime::advance(std::int64_t ms) {
    if (ms < 0) fail("time does not run backwards");
    const std::int64_t until = monoMs_ + ms;
    // Delivers what fell due while the clocks were moved quietly, before time goes further.
    announceDue();
    deliverEnds();
    while (const auto due = earliestDue(until)) {
        // Name changes waiting for their second go out as the clocks pass it, before a later tick.
        for (auto next = announced_.nextDue(); next && *next <= due->at; next = announced_.nextDue()) {
            if (*next > monoMs_) moveClocks(*next - monoMs_);
            announceDue();
        }
        // An overdue timer ticks at the present time; the clocks are not turned back to its due
        // moment.
        if (due->at > monoMs_) moveClocks(due->at - monoMs_);
        deliverEnds();
        Control& c = window(due->window).controls[due->index];
        // A late tick stands for all the missed ones; the next comes a period after it.
        c.due = onTheSecond(c.desc) ? firstDue(c.desc) : std::max(due->at, monoMs_) + c.desc.period;
        ++ticks_;
        call(c.desc.onTick);
    }
    // After the last tick there may still be name changes due before the end of the span.
    for (auto next = announced_.nextDue(); next && *next <= until; next = announced_.nextDue()) {
        if (*next > monoMs_) moveClocks(*next - monoMs_);
        announceDue();
    }
    // A handler may itself have moved the clocks past the end, and then they stay there.
    if (monoMs_ < until) moveClocks(until - monoMs_);
}

// Time passes without a tick, as if the program had been held up. Timers left overdue each tick at
// the next advance, even advance(0).
void HeadlessRuntime::advanceQuietly(std::int64_t ms) {
    if (ms < 0) fail("time does not run backwards");
    moveClocks(ms);
}

// Handlers are copied out first, so one that destroys windows cannot disturb the loop. The handler
// of a window destroyed by an earlier one still runs.
void HeadlessRuntime::resumeFromSleep() {
    std::vector<Handler> handlers;  // a handler may destroy windows
    for (const auto& [name, w] : windows_)
        if (w->desc.onResumed) handlers.push_back(w->desc.onResumed);
    for (const Handler& h : handlers) call(h);
}

void HeadlessRuntime::tickTimer(std::string_view window, std::string_view timer) {
    Control& c = controlOf(window, timer, ControlKind::Timer);
    if (!c.due) fail("timer " + std::string(timer) + " is not running");
    // A tick ahead of time is an extra one: due at 500 and called at 300, the timer stays due at
    // 500. When it is already due, the tick counts as the regular one, and a 100 ms timer called
    // at 600 is next due at 700.
    if (*c.due <= monoMs_) c.due = monoMs_ + c.desc.period;
    ++ticks_;
    call(c.desc.onTick);
}

std::optional<std::int64_t> HeadlessRuntime::nextTickIn(std::string_view window, std::string_view timer) {
    const Control& c = controlOf(window, timer, ControlKind::Timer);
    if (!c.due) return std::nullopt;
    // An overdue timer gives 0, not a negative wait. nextDue returns the raw moment on the
    // monotonic clock, which may lie in the past.
    return std::max<std::int64_t>(*c.due - monoMs_, 0);
}

std::optional<std::int64_t> HeadlessRuntime::nextDue(std::string_view window, std::string_view timer) {
    return controlOf(window, timer, ControlKind::Timer).due;
}

// ---- user input ---------------------------------------------------------

HeadlessRuntime::Control* HeadlessRuntime::reach(std::string_view window, std::string_view control) {
    Window* w = findWindow(window);
    if (!w || !w->visible || !w->enabled) return nullptr;
    Control& target = controlIn(*w, control);
    for (const Control* c = &target;;) {
        if (!c->desc.visible || !c->desc.enabled) return nullptr;
        if (c->desc.parent.empty()) break;
        const Control& parent = controlIn(*w, c->desc.parent);
        if (parent.desc.kind == ControlKind::Tab && c->desc.page != parent.currentPage) return nullptr;
        c = &parent;
    }
    return &target;
}

bool HeadlessRuntime::reachable(std::string_view window, std::string_view control) {
    return reach(window, control) != nullptr;
}

bool HeadlessRuntime::click(std::string_view window, std::string_view control) {
    Control* c = reach(window, control);
    if (!c) return false;
    const KindTraits& kind = traitsOf(c->desc.kind);
    if (!kind.hasFace) fail(std::string(control) + " has no face to click");
    // The state changes before onClick, so the handler reads the new choice.
    switch (kind.choice) {
    case Choice::OneOfGroup: {
        Window& w = this->window(window);
        // A group is the controls of one kind with the same parent and page. The clicked one is
        // cleared along with the rest and then set, so a second click leaves it chosen.
        for (Control& other : w.controls)
            if (other.desc.kind == c->desc.kind && other.desc.parent == c->desc.parent &&
                other.desc.page == c->desc.page)
                other.desc.checked = 0;
        c->desc.checked = 1;
        break;
    }
    // Any nonzero state goes to 0, so a box with a third state does not cycle through it.
    case Choice::OnOff: c->desc.checked = c->desc.checked ? 0 : 1; break;
    case Choice::None: break;
    }
    call(c->desc.onClick);
    return true;
}

bool HeadlessRuntime::leftDown(std::string_view window, std::string_view control) {
    Control* c = reach(window, control);
    if (!c) return false;
    // A press alone changes no state, and no click follows by itself.
    call(c->desc.onLeftDown);
    return true;
}

bool HeadlessRuntime::mouseMove(std::string_view window, std::string_view control) {
    Control* c = reach(window, control);
    if (!c) return false;
    call(c->desc.onMouseMove);
    return true;
}

bool HeadlessRuntime::type(std::string_view window, std::string_view control, std::string_view text) {
    Control* c = reach(window, control);
    if (!c) return false;
    if (!traitsOf(c->desc.kind).typed) fail(std::string(control) + " is not a line to type in");
    if (c->desc.readOnly) return false;
    // Works as a keyboard does: characters are added one by one at the end, with onChanged after
    // each. Characters the box refuses are skipped without a call.
    for (std::size_t i = 0; i < text.size();) {
        // A sequence cut off at the end of the text is shortened to the bytes that are there.
        const std::size_t n = std::min(utf8SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string_view ch = text.substr(i, n);
        i += n;
        // A handler may have locked the box meanwhile.
        c = reach(window, control);
        if (!c) break;
        // "1a2" typed into a numbers-only box leaves "12" after two change calls.
        if (c->desc.numbersOnly && (ch.size() != 1 || ch[0] < '0' || ch[0] > '9')) continue;
        // The limit counts UTF-16 units and 0 means none. With a limit of 3 and "ab" in the box, a
        // character of two units is skipped, yet a following "c" still fits.
        if (c->desc.maxLength > 0 &&
            utf16Length(c->desc.text) + utf16Length(ch) > static_cast<std::size_t>(c->desc.maxLength))
            continue;
        c->desc.text += ch;
        call(c->desc.onChanged);
    }
    return true;
}

bool HeadlessRuntime::clearByUser(std::string_view window, std::string_view control) {
    Control* c = reach(window, control);
    if (!c) return false;
    if (!traitsOf(c->desc.kind).typed) fail(std::string(control) + " is not a line to type in");
    if (c->desc.readOnly) return false;
    // An empty box was reached but nothing changed, so this is a success without a change call.
    if (c->desc.text.empty()) return true;
    c->desc.text.clear();
    call(c->desc.onChanged);
    return true;
}

bool HeadlessRuntime::paste(std::string_view window, std::string_view control, std::string_view text) {
    Control* c = reach(window, control);
    if (!c) return false;
    if (!traitsOf(c->desc.kind).typed) fail(std::string(control) + " is not a line to type in");
    if (c->desc.readOnly) return false;
    // The pasted text is filtered as a whole, given the length already in the box, and onChanged
    // runs once, not once per character as with type.
    const std::string in = acceptedInput(text, c->desc.numbersOnly, c->desc.multiLine, c->desc.maxLength,
                                         utf16Length(c->desc.text));
    if (in.empty()) return true;
    c->desc.text += in;
    call(c->desc.onChanged);
    return true;
}

// Enter goes first to the named control, if it has a use for it. Otherwise the key goes to the
// window's default or cancel button, and last to the child whose id matches the standard command.
bool HeadlessRuntime::pressKey(std::string_view window, std::string_view control, DialogKey key) {
    Window* w = findWindow(window);
    if (!w || !w->visible || !w->enabled) return false;
    if (!control.empty()) {
        Control* c = reach(window, control);
        if (!c) return false;
        // A multi-line box takes Enter as a line break.
        if (key == DialogKey::Enter && c->desc.kind == ControlKind::Edit && c->desc.multiLine)
            return type(window, control, "\r\n");
        // A push button named as the control takes Enter for itself, ahead of the window's default
        // button.
        if (key == DialogKey::Enter && traitsOf(c->desc.kind).push) return click(window, control);
    }
    // If the named button cannot be reached, the result is false; the standard command below is
    // not tried.
    if (const std::string& named = key == DialogKey::Enter ? w->desc.defaultButton : w->desc.cancelButton;
        !named.empty())
        return click(window, named);
    // The command reaches the window's own child with its id, if there is one:
    // a button's click handler runs, whether the button can be seen or not.
    constexpr int kIdOk = 1, kIdCancel = 2;
    const int command = key == DialogKey::Enter ? kIdOk : kIdCancel;
    // Control ids count up from kFirstControlId in the order of the list, so the difference is a
    // position. The first test keeps it from going negative, which the cast would turn into a huge
    // number. A command with no matching child uses up the key and does nothing.
    if (command < kFirstControlId || static_cast<std::size_t>(command - kFirstControlId) >= w->controls.size())
        return true;
    const ControlDesc& target = w->controls[static_cast<std::size_t>(command - kFirstControlId)].desc;
    // Only a direct child of the window gets the command; a button inside a container is passed
    // over.
    if (traitsOf(target.kind).push && target.parent.empty()) call(target.onClick);
    return true;
}

// Judged by the control's centre, which must lie inside each container and the window. At width 40
// in a container 100 wide, left 70 puts the centre at 90, in view; left 90 puts it at 110, out of
// view.
bool HeadlessRuntime::inView(Window& w, const Control& c) {
    int x = c.desc.rect.left + c.desc.rect.width / 2, y = c.desc.rect.top + c.desc.rect.height / 2;
    for (const Control* at = &c; !at->desc.parent.empty();) {
        const Control& parent = controlIn(w, at->desc.parent);
        if (x < 0 || y < 0 || x >= parent.desc.rect.width || y >= parent.desc.rect.height) return false;
        x += parent.desc.rect.left;
        y += parent.desc.rect.top;
        at = &parent;
    }
    return x >= 0 && y >= 0 && x < w.desc.rect.width && y < w.desc.rect.height;
}

// A control counts as within itself. The test compares addresses, so both controls must be from
// this window's own list, not copies.
bool HeadlessRuntime::within(Window& w, const Control& c, const Control& outer) {
    for (const Control* at = &c;;) {
        if (at == &outer) return true;
        if (at->desc.parent.empty()) return false;
        at = &controlIn(w, at->desc.parent);
    }
}

// Lists the controls Tab can stop at right now: first the names in tabOrder, then the others by
// place. Since reach is part of the test, a hidden or disabled window has none.
std::vector<std::string> HeadlessRuntime::tabStops(Window& w) {
    auto usable = [&](const Control& c) {
        return c.desc.tabStop && traitsOf(c.desc.kind).takesFocus && reach(w.desc.name, c.desc.name) && inView(w, c);
    };
    std::vector<std::string> stops;
    // A name in tabOrder with no such control is skipped here, where controlIn alone would throw.
    for (const std::string& name : w.desc.tabOrder)
        if (w.index.count(name) && usable(controlIn(w, name))) stops.push_back(name);
    // The rest in reading order, by their place in the window.
    std::vector<std::tuple<int, int, std::string>> rest;
    for (const Control& c : w.controls) {
        if (std::find(w.desc.tabOrder.begin(), w.desc.tabOrder.end(), c.desc.name) != w.desc.tabOrder.end() || !usable(c))
            continue;
        int x = 0, y = 0;
        for (const Control* at = &c;;) {
            x += at->desc.rect.left;
            y += at->desc.rect.top;
            if (at->desc.parent.empty()) break;
            at = &controlIn(w, at->desc.parent);
        }
        rest.emplace_back(y, x, c.desc.name);
    }
    // Top to bottom, then left to right: places (y 20, x 10), (y 10, x 50), (y 10, x 5) come out
    // as third, second, first. Equal places keep the order of the description.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& a, const auto& b) { return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)); });
    for (auto& r : rest) stops.push_back(std::get<2>(r));
    return stops;
}

// To be called before leaving is hidden or disabled. It does nothing unless the focus is on that
// control or inside it.
void HeadlessRuntime::handOnFocus(Window& w, const Control& leaving) {
    if (w.focus.empty() || !within(w, controlIn(w, w.focus), leaving)) return;
    const std::vector<std::string> stops = tabStops(w);
    auto outside = [&](const std::string& name) { return !within(w, controlIn(w, name), leaving); };
    std::string heir;
    // The named heir is used only if Tab could stop there now and it does not lie inside what is
    // leaving.
    if (const std::string& named = leaving.desc.focusHeir;
        !named.empty() && std::find(stops.begin(), stops.end(), named) != stops.end() && outside(named))
        heir = named;
    if (heir.empty()) {
        const auto at = std::find(stops.begin(), stops.end(), w.focus);
        const std::size_t n = stops.size(), from = at == stops.end() ? 0 : static_cast<std::size_t>(at - stops.begin());
        // Takes the next stop outside, wrapping round: with stops a, b, c and b leaving, c gets
        // the focus; with c leaving, a does.
        for (std::size_t i = 1; i <= n && heir.empty(); ++i)
            if (outside(stops[(from + i) % n])) heir = stops[(from + i) % n];
    }
    w.focus = heir;  // none left: the window itself
}

std::string HeadlessRuntime::focused(std::string_view window) { return this->window(window).focus; }

bool HeadlessRuntime::focus(std::string_view window, std::string_view control) {
    Window& w = this->window(window);
    const Control& c = controlIn(w, control);
    // A refusal leaves the focus where it was. The control need not be a tab stop, as only Tab
    // itself depends on that.
    if (!traitsOf(c.desc.kind).takesFocus || !reach(window, control) || !inView(w, c)) return false;
    w.focus = std::string(control);
    return true;
}

std::string HeadlessRuntime::pressTab(std::string_view window, bool backwards) {
    Window& w = this->window(window);
    if (!w.visible || !w.enabled) return w.focus;
    const std::vector<std::string> stops = tabStops(w);
    if (stops.empty()) return w.focus;
    const std::size_t n = stops.size();
    const auto at = std::find(stops.begin(), stops.end(), w.focus);
    // Used when the focus is on none of the stops: forwards begins at the first, backwards at the
    // last.
    std::size_t next = backwards ? n - 1 : 0;
    // Adding n - 1 steps back without going below zero: from stop 0 of 3, (0 + 2) % 3 gives 2.
    if (at != stops.end()) next = (static_cast<std::size_t>(at - stops.begin()) + (backwards ? n - 1 : 1)) % n;
    w.focus = stops[next];
    return w.focus;
}

bool HeadlessRuntime::accessKey(std::string_view window, char letter) {
    Window* w = findWindow(window);
    if (!w || !w->visible || !w->enabled) return false;
    std::string chosen;
    for (const Control& c : w->controls) {
        if (!traitsOf(c.desc.kind).takesAccessKey || !sameAccessLetter(accessLetter(c.desc.text), static_cast<unsigned char>(letter)))
            continue;
        // A control with the letter that is hidden, disabled or out of view does not use up the
        // key; a later one with the same letter gets it. The name is copied because the press
        // handler may destroy the window.
        if (reach(window, c.desc.name) && inView(*w, c)) {
            chosen = c.desc.name;
            break;
        }
    }
    if (chosen.empty()) return false;
    // As the system presses a button for its key: the press, then the release,
    // which does nothing if the press hid what it pressed.
    leftDown(window, chosen);
    click(window, chosen);
    return true;
}

bool HeadlessRuntime::selectPage(std::string_view window, std::string_view tab, int index) {
    Control* c = reach(window, tab);
    if (!c) return false;
    if (c->desc.kind != ControlKind::Tab) fail(std::string(tab) + " is not a tab control");
    // Set before onClick, so the handler already sees the new page. The handler runs even if the
    // page was current.
    c->currentPage = index;
    call(c->desc.onClick);
    return true;
}

bool HeadlessRuntime::openDropDown(std::string_view window, std::string_view dropDown) {
    Control* c = reach(window, dropDown);
    if (!c) return false;
    if (c->desc.kind != ControlKind::DropDown) fail(std::string(dropDown) + " is not a drop-down");
    // Opening only runs the handler; the choice is a separate call to chooseItem.
    call(c->desc.onDropDown);
    return true;
}

bool HeadlessRuntime::chooseItem(std::string_view window, std::string_view dropDown, std::size_t index) {
    Control* c = reach(window, dropDown);
    if (!c) return false;
    if (c->desc.kind != ControlKind::DropDown) fail(std::string(dropDown) + " is not a drop-down");
    if (index >= c->desc.items.size()) return false;
    // Choosing the item already shown succeeds without a change call. An index past the list is
    // refused before this.
    if (c->desc.text == c->desc.items[index]) return true;
    c->desc.text = c->desc.items[index];
    call(c->desc.onChanged);
    return true;
}

// With a cancel button, closing means clicking it, so its handler decides and the window may still
// be there afterwards, even when the result is true.
bool HeadlessRuntime::requestClose(std::string_view window) {
    Window* w = findWindow(window);
    if (!w) return false;
    if (!w->desc.cancelButton.empty()) return click(window, w->desc.cancelButton);
    destroyWindow(window);
    return true;
}

void HeadlessRuntime::endSession() {
    record("session end");
    // The names are collected first because a handler may destroy windows, and each is looked up
    // again before its turn. Only the close queries run; no window is destroyed here, and
    // exitProcess then throws.
    std::vector<std::string> names;
    for (const auto& [name, w] : windows_) names.push_back(name);
    for (const auto& name : names)
        if (Window* w = findWindow(name)) call(w->desc.onCloseQuery);
    exitProcess(0);
}

// ---- notification area and menus ------------------------------------------

void HeadlessRuntime::setTrayIcon(std::string_view window, std::string_view icon, std::string_view tooltip) {
    // Looked up only so that an unknown window throws. A window has one icon: a second call
    // replaces it but is logged as an add again.
    this->window(window);
    trayIcons_.insert_or_assign(std::string(window), TrayIcon{std::string(icon), std::string(tooltip)});
    trayRequests_.push_back("tray add " + std::string(window) + " " + std::string(icon) + " " + std::string(tooltip));
}

void HeadlessRuntime::removeTrayIcon(std::string_view window) {
    if (const auto it = trayIcons_.find(window); it != trayIcons_.end()) trayIcons_.erase(it);
    // Logged even when the window had no icon, so the log shows each request and not only those
    // with an effect.
    trayRequests_.push_back("tray remove " + std::string(window));
}

void HeadlessRuntime::setTrayTooltip(std::string_view window, std::string_view tooltip) {
    const auto it = trayIcons_.find(window);
    if (it == trayIcons_.end()) return;
    it->second.tooltip = std::string(tooltip);
    trayRequests_.push_back("tray tip " + std::string(window) + " " + std::string(tooltip));
}

std::optional<HeadlessRuntime::TrayIcon> HeadlessRuntime::trayIcon(std::string_view window) const {
    const auto it = trayIcons_.find(window);
    if (it == trayIcons_.end()) return std::nullopt;
    return it->second;
}

// True means the window has an icon and a handler, even if the code stands for no known event and
// the handler is not called.
bool HeadlessRuntime::trayEvent(std::string_view window, int code) {
    Window* w = findWindow(window);
    if (!w || !trayIcons_.count(window) || !w->desc.onTrayEvent) return false;
    const auto handler = w->desc.onTrayEvent;  // the handler may destroy the window
    if (const auto event = trayEventOfCode(code)) handler(*event);
    return true;
}

// A new taskbar knows no icons, so each one is asked for again with its current tooltip. The
// stored icons do not change.
void HeadlessRuntime::restartTaskbar() {
    for (const auto& [window, icon] : trayIcons_)
        trayRequests_.push_back("tray add " + window + " " + icon.icon + " " + icon.tooltip);
}

void HeadlessRuntime::showTrayBalloon(std::string_view window, std::string_view title, std::string_view text,
                                      Handler onClick) {
    // Without an icon there is nothing to show a balloon at.
    if (!trayIcons_.count(window)) return;
    trayRequests_.push_back("balloon " + std::string(window) + " " + std::string(title) + "|" + std::string(text));
    // Only the latest balloon can be clicked. An empty handler also clears the one before, and
    // clickBalloon then gives false.
    balloonClick_ = std::move(onClick);
}

bool HeadlessRuntime::clickBalloon() {
    if (!balloonClick_) return false;
    // Emptied before the handler runs: a balloon answers one click, and a handler that shows a new
    // balloon keeps that one's own click.
    Handler h = std::exchange(balloonClick_, nullptr);
    h();
    return true;
}

void HeadlessRuntime::popUpMenu(std::string_view window, const MenuDesc& menu) {
    this->window(window);
    record("menu " + menu.name);
    lastMenu_ = menu;
    const std::string choice = takeFront(menuAnswers_);
    // No answer, or an empty one, means the menu was dismissed without a choice.
    if (choice.empty()) return;
    // The first item with the caption is chosen. A "-" is a separator and cannot be chosen, so
    // such an answer fails below.
    for (const MenuItemDesc& item : menu.items)
        if (item.caption == choice && item.caption != "-") return call(item.onChosen);
    fail("no item " + choice + " in menu " + menu.name);
}

// ---- services -----------------------------------------------------------

std::string HeadlessRuntime::startProgramAndWait(std::string_view commandLine) {
    // An empty entry in the queue is used up and lets the start succeed, so entries "" and "x"
    // make the second start fail. An empty result means success.
    if (std::string why = takeFront(programFailures_); !why.empty()) {
        record("program " + std::string(commandLine) + " failed: " + why);
        return why;
    }
    record("program " + std::string(commandLine));
    // Runs what happens while the program is running, and only if it started; a failed start
    // leaves the script queued.
    if (const auto script = takeFront(programScripts_)) script();
    return {};
}

std::string HeadlessRuntime::playMusic(std::string_view path) {
    if (std::string why = takeFront(musicFailures_); !why.empty()) {
        record("music " + std::string(path) + " failed: " + why);
        return why;
    }
    record("music " + std::string(path));
    return {};
}

void HeadlessRuntime::playSound(std::string_view asset) { record("sound " + std::string(asset)); }

PowerOutcome HeadlessRuntime::requestPower(PowerAction action) {
    record("power " + std::to_string(static_cast<int>(action.code)) + (action.force ? " force" : ""));
    // The call is kept even when the request is then refused.
    powerCalls_.push_back(action.call);
    if (powerFailures_.empty()) return {};
    PowerOutcome refused = std::move(powerFailures_.front());
    powerFailures_.pop_front();
    return refused;
}

std::optional<NativeHandle> HeadlessRuntime::openFileMappingA(std::string_view name) {
    const auto it = system_->objects_.find(name);
    if (it == system_->objects_.end()) return std::nullopt;
    // An open handle counts as a reference and keeps the object alive after its creator closes.
    // The holder stays the runtime that created it.
    ++it->second;
    // The counter belongs to the system, so handles differ between runtimes too.
    const NativeHandle h = system_->nextHandle_ += 4;
    mappings_.emplace(h, std::string(name));
    return h;
}

std::optional<CreatedMapping> HeadlessRuntime::createFileMappingA(std::string_view name) {
    // The hook runs just before the lookup, so it can have another runtime create the object first
    // and make this call find it existing.
    if (system_->beforeCreate) {
        const auto hook = system_->beforeCreate;  // the hook may replace itself
        hook();
    }
    if (system_->failCreation) return std::nullopt;
    const auto it = system_->objects_.find(name);
    const bool existed = it != system_->objects_.end();
    // An existing object still gives a valid handle, which must be closed like one to a new
    // object; only the flag tells the two apart.
    if (existed) {
        ++it->second;
    } else {
        system_->objects_.emplace(std::string(name), 1);
        // The creator becomes the holder, to whom sendToRunningCopy delivers orders for this name.
        system_->holders_[std::string(name)] = this;
    }
    const NativeHandle h = system_->nextHandle_ += 4;
    mappings_.emplace(h, std::string(name));
    return CreatedMapping{h, existed};
}

void HeadlessRuntime::closeHandle(NativeHandle h) {
    const auto it = mappings_.find(h);
    // An unknown or already closed handle is ignored, so closing twice cannot lower the count
    // twice.
    if (it == mappings_.end()) return;
    const auto object = system_->objects_.find(it->second);
    if (object != system_->objects_.end() && --object->second <= 0) {
        // The holder goes first, since the key is read from the object that the next line erases.
        // With A creating and B opening, the count is 2; when A closes it falls to 1 and A stays
        // the holder, and when B closes both entries go.
        system_->holders_.erase(object->first);
        system_->objects_.erase(object);
    }
    mappings_.erase(it);
}

// Gives the exit code if fn ended the process, and nothing if it returned normally. Other
// exceptions, such as those from fail, pass through.
std::optional<int> expectExit(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const HeadlessExit& e) {
        return e.code;
    }
    return std::nullopt;
}

} // namespace oravix
