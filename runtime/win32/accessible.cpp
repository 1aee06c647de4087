// The accessible object of a window or control: the system's standard object of its
// client area, with the name, role, state, shortcut and children the program knows.
// Annotation (IAccPropServices) could name a control but cannot leave the closed
// panels' entries out of their parent's children, and Wine only stubs it.
#include "runtime/win32/accessible.h"

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/control_kinds.h"
#include "runtime/win32/backend.h"
#include "runtime/win32/system_dll.h"
#include "runtime/win32/text.h"

namespace oravix::win32 {
namespace {

// Ours, not the import library's: mingw's IID_IAccessible from -loleacc can come out wrong.
constexpr GUID kIAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kIDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The COM and accessibility functions, loaded on the first question.
struct Ole {
    decltype(CreateStdAccessibleObject)* standard = nullptr;
    decltype(LresultFromObject)* lresult = nullptr;
    decltype(SysAllocString)* allocString = nullptr;
    bool ready() const { return standard && lresult && allocString; }
};

const Ole* ole() {
    static const Ole loaded = [] {
        // Calls from a reader come into this thread's apartment through its message loop.
        if (auto init = systemFunction<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx"))
            init(nullptr, COINIT_APARTMENTTHREADED);
        Ole o;
        o.standard = systemFunction<decltype(CreateStdAccessibleObject)>(L"oleacc.dll", "CreateStdAccessibleObject");
        o.lresult = systemFunction<decltype(LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
        o.allocString = systemFunction<decltype(SysAllocString)>(L"oleaut32.dll", "SysAllocString");
        return o;
    }();
    return loaded.ready() ? &loaded : nullptr;
}

HRESULT giveString(const std::wstring& s, BSTR* out) {
    *out = nullptr;
    if (s.empty()) return S_FALSE;
    *out = ole()->allocString(s.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool self(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }

LONG systemRole(AccRole r) {
    switch (r) {
    case AccRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case AccRole::Text: return ROLE_SYSTEM_TEXT;
    case AccRole::RadioButton: return ROLE_SYSTEM_RADIOBUTTON;
    case AccRole::CheckButton: return ROLE_SYSTEM_CHECKBUTTON;
    case AccRole::Grouping: return ROLE_SYSTEM_GROUPING;
    case AccRole::PageTabList: return ROLE_SYSTEM_PAGETABLIST;
    case AccRole::Graphic: return ROLE_SYSTEM_GRAPHIC;
    case AccRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccRole::ButtonMenu: return ROLE_SYSTEM_BUTTONMENU;
    case AccRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
    case AccRole::ComboBox: return ROLE_SYSTEM_COMBOBOX;
    case AccRole::MenuPopup: return ROLE_SYSTEM_MENUPOPUP;
    case AccRole::MenuItem: return ROLE_SYSTEM_MENUITEM;
    case AccRole::None: break;
    }
    return ROLE_SYSTEM_CLIENT;
}

class Accessible final : public IAccessible {
public:
    Accessible(Backend& b, HWND h, IAccessible* standard) : b_(b), h_(h), std_(standard) {}
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    // IUnknown. Not IEnumVARIANT: the children are counted and asked for one by one,
    // so the standard enumeration of every child window never stands in for ours.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualGUID(riid, kIUnknown) || IsEqualGUID(riid, kIDispatch) || IsEqualGUID(riid, kIAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG n = --refs_;
        if (n == 0) {
            if (std_) std_->Release();
            delete this;
        }
        return n;
    }

    // IDispatch: readers call the interface itself.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return std_ ? std_->get_accParent(out) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override {
        if (!n) return E_POINTER;
        *n = static_cast<LONG>(children().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (child.vt != VT_I4) return E_INVALIDARG;
        const auto kids = children();
        if (child.lVal < 1 || static_cast<size_t>(child.lVal) > kids.size()) return E_INVALIDARG;
        *out = make(b_, kids[static_cast<size_t>(child.lVal - 1)]);
        return *out ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!self(child)) return E_INVALIDARG;
        if (!IsWindow(h_)) return E_FAIL;
        if (const Control* c = control()) return giveString(widen(accessibleName(c->desc, narrow(windowText(h_)))), out);
        // A top-level window is its title, also while a countdown's seconds stand in the taskbar.
        const Window* w = window();
        return giveString(w && !w->desc.title.empty() ? widen(w->desc.title) : windowText(h_), out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!self(child)) return E_INVALIDARG;
        // An edit box's value is its content, whatever the system's object says of the class.
        if (const Control* c = control(); c && c->desc.kind == ControlKind::Edit) return giveString(windowText(h_), out);
        // A top-level window's value is what the program writes in its caption.
        if (const Window* w = window()) return giveString(widen(w->desc.caption), out);
        return std_ ? std_->get_accValue(child, out) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return std_ ? std_->get_accDescription(child, out) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        if (!out) return E_POINTER;
        out->vt = VT_EMPTY;
        if (!self(child)) return E_INVALIDARG;
        out->vt = VT_I4;
        if (const Control* c = control()) out->lVal = systemRole(accessibleRole(c->desc));
        else if (const Window* w = window()) out->lVal = w->desc.floating                ? ROLE_SYSTEM_ALERT
                                                         : h_ == b_.startupHwnd() ? ROLE_SYSTEM_CLIENT
                                                                                  : ROLE_SYSTEM_DIALOG;
        else out->lVal = ROLE_SYSTEM_CLIENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        if (!out) return E_POINTER;
        out->vt = VT_EMPTY;
        if (!self(child)) return E_INVALIDARG;
        out->vt = VT_I4;
        out->lVal = state();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return self(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!self(child)) return E_INVALIDARG;
        const Control* c = control();
        if (!c) return S_FALSE;
        // A key of the whole session that presses it says more than its letter, which needs its window active.
        const std::string held = b_.hotKeyOf(*c);
        return giveString(widen(held.empty() ? accessibleShortcut(c->desc, narrow(windowText(h_))) : held), out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        out->vt = VT_EMPTY;
        const HWND focus = GetFocus();
        if (!focus) return S_FALSE;
        if (focus == h_) {
            out->vt = VT_I4;
            out->lVal = CHILDID_SELF;
            return S_OK;
        }
        for (HWND k : children())
            if (k == focus || IsChild(k, focus)) {
                out->vt = VT_DISPATCH;
                out->pdispVal = make(b_, k);
                return out->pdispVal ? S_OK : E_FAIL;
            }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        if (!out) return E_POINTER;
        out->vt = VT_EMPTY;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return std_ ? std_->get_accDefaultAction(child, out) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return std_ ? std_->accSelect(flags, child) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT child) override {
        if (!x || !y || !w || !h) return E_POINTER;
        *x = *y = *w = *h = 0;
        if (!self(child)) return E_INVALIDARG;
        RECT r{};
        if (!GetWindowRect(h_, &r)) return E_FAIL;
        *x = r.left, *y = r.top, *w = r.right - r.left, *h = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG dir, VARIANT start, VARIANT* out) override {
        if (!out) return E_POINTER;
        out->vt = VT_EMPTY;
        return std_ ? std_->accNavigate(dir, start, out) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
        if (!out) return E_POINTER;
        out->vt = VT_EMPTY;
        const POINT pt{x, y};
        for (HWND k : children()) {
            RECT r{};
            if (GetWindowRect(k, &r) && PtInRect(&r, pt)) {
                out->vt = VT_DISPATCH;
                out->pdispVal = make(b_, k);
                return out->pdispVal ? S_OK : E_FAIL;
            }
        }
        RECT mine{};
        if (!GetWindowRect(h_, &mine) || !PtInRect(&mine, pt)) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!self(child)) return E_INVALIDARG;
        const Control* c = control();
        if (!c) return DISP_E_MEMBERNOTFOUND;
        const KindTraits& t = traitsOf(c->desc.kind);
        if (!(t.push || t.choice != Choice::None) || !IsWindowEnabled(h_)) return DISP_E_MEMBERNOTFOUND;
        // Posted: the press runs from the message loop, not inside the reader's call.
        return PostMessageW(h_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // A new object for a window of ours (one reference), as IDispatch; null if it cannot be made.
    static IDispatch* make(Backend& b, HWND h) {
        IAccessible* standard = nullptr;
        if (FAILED(ole()->standard(h, OBJID_CLIENT, kIAccessible, reinterpret_cast<void**>(&standard)))) standard = nullptr;
        return new Accessible(b, h, standard);
    }

private:
    Control* control() const { return b_.fromHwnd(h_); }
    Window* window() const { return b_.windowOf(h_); }
    HWND top() const { return GetAncestor(h_, GA_ROOT); }

    // What a reader finds inside: the controls in view, in reading order, with those drawn
    // only (frames, panels' faces, separators, tab pages) left out and what they hold lifted up.
    std::vector<HWND> children() const {
        std::vector<HWND> out;
        collect(h_, top(), out);
        // A menu of columns is read as its keys walk it: down each column, then the next.
        const Control* self = control();
        const bool byColumn = self && accessibleRole(self->desc) == AccRole::MenuPopup;
        const auto place = [byColumn](HWND k) {
            RECT r{};
            GetWindowRect(k, &r);
            return byColumn ? std::pair{r.left, r.top} : std::pair{r.top, r.left};
        };
        std::stable_sort(out.begin(), out.end(), [&](HWND a, HWND c) { return place(a) < place(c); });
        return out;
    }
    void collect(HWND parent, HWND root, std::vector<HWND>& out) const {
        for (HWND k = GetWindow(parent, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
            if (!inView(k, root)) continue;
            const Control* c = b_.fromHwnd(k);
            if (!c) {
                // A tab page has no record of its own: it only holds its controls.
                collect(k, root, out);
                continue;
            }
            if (outOfAccessibleTree(c->desc, narrow(windowText(k)))) collect(k, root, out);
            else out.push_back(k);
        }
    }

    LONG state() const {
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT s{};
        LONG bits = 0;
        if (std_ && SUCCEEDED(std_->get_accState(self, &s)) && s.vt == VT_I4) bits = s.lVal;
        const Control* c = control();
        if (!c) return bits;
        const ControlDesc& d = c->desc;
        const KindTraits& t = traitsOf(d.kind);
        const bool enabled = IsWindowEnabled(h_) != FALSE;
        // What the program knows better than a generic object of an unknown class.
        bits &= ~(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_READONLY |
                  STATE_SYSTEM_HASPOPUP | STATE_SYSTEM_EXPANDED | STATE_SYSTEM_COLLAPSED);
        if (!enabled) bits |= STATE_SYSTEM_UNAVAILABLE;
        if (t.takesFocus && d.tabStop && enabled) bits |= STATE_SYSTEM_FOCUSABLE;
        if (GetFocus() == h_) bits |= STATE_SYSTEM_FOCUSED;
        if (t.choice != Choice::None && SendMessageW(h_, BM_GETCHECK, 0, 0) == BST_CHECKED) bits |= STATE_SYSTEM_CHECKED;
        if (d.kind == ControlKind::Edit && d.readOnly) bits |= STATE_SYSTEM_READONLY;
        if (!d.accPopup.empty()) {
            const auto it = c->window->byName.find(d.accPopup);
            const bool open = it != c->window->byName.end() && it->second->hwnd && inView(it->second->hwnd, top());
            bits |= STATE_SYSTEM_HASPOPUP | (open ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED);
        }
        return bits;
    }

    Backend& b_;
    HWND h_;
    IAccessible* std_;  // the system's object of the same client area; may be null
    ULONG refs_ = 1;
};

} // namespace

bool inView(HWND h, HWND top) {
    return insideContainers(h, top, [](HWND p) { return (GetWindowLongW(p, GWL_STYLE) & WS_VISIBLE) != 0; });
}

bool answerGetObject(Backend& b, HWND h, WPARAM wp, LPARAM lp, LRESULT& out) {
    if (static_cast<LONG>(static_cast<DWORD>(lp)) != OBJID_CLIENT) return false;
    const Ole* o = ole();
    if (!o) return false;
    IDispatch* a = Accessible::make(b, h);
    if (!a) return false;
    const LRESULT r = o->lresult(kIAccessible, wp, a);
    a->Release();
    if (FAILED(static_cast<HRESULT>(r))) return false;
    out = r;
    return true;
}

} // namespace oravix::win32
