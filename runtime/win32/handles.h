/*
 * Scope-bound owners for Win32 and GDI resources. Unique holds a handle and calls the close
 * function given as its template argument; the DC classes pair an acquiring call with its release,
 * and Selection puts the previous object back. BufferedDc is built from these, so the order in
 * which they are declared decides the order of cleanup, both in its members and in a caller's
 * scope.
 */
#pragma once
// Owners for the handles and GDI objects the backend creates. Each closes its
// handle exactly once; none is copyable.
#include <windows.h>

#include <utility>

namespace oravix::win32 {

// H{} stands for "nothing held" and is never passed to Close.
template <typename H, void (*Close)(H)>
class Unique {
public:
    Unique() = default;
    explicit Unique(H h) : h_(h) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
    Unique& operator=(Unique&& o) noexcept {
        // The source is emptied before reset closes the old handle, so the two never own the same
        // one.
        if (this != &o) reset(std::exchange(o.h_, H{}));
        return *this;
    }
    ~Unique() { reset(); }

    H get() const { return h_; }
    explicit operator bool() const { return h_ != H{}; }
    // Gives the handle up unclosed; closing it passes to the caller.
    H release() { return std::exchange(h_, H{}); }
    // Closes the old handle before storing h, so h must not be the one already held.
    void reset(H h = H{}) {
        if (h_ != H{}) Close(h_);
        h_ = h;
    }

private:
    H h_{};
};

namespace detail {
// Plain void functions, because Close must match void (*)(H) exactly, while the Win32 calls return
// a value and use their own calling convention.
inline void closeGdi(HGDIOBJ h) { DeleteObject(h); }
inline void closeFont(HFONT h) { closeGdi(h); }
inline void closeBrush(HBRUSH h) { closeGdi(h); }
inline void closeBitmap(HBITMAP h) { closeGdi(h); }
inline void closeIcon(HICON h) { DestroyIcon(h); }
inline void closeHandle(HANDLE h) { CloseHandle(h); }
inline void closeAtom(ATOM a) { GlobalDeleteAtom(a); }
inline void closeMemDc(HDC h) { DeleteDC(h); }
} // namespace detail

using OwnedFont = Unique<HFONT, detail::closeFont>;
using Brush = Unique<HBRUSH, detail::closeBrush>;
using Bitmap = Unique<HBITMAP, detail::closeBitmap>;
using Icon = Unique<HICON, detail::closeIcon>;
using Handle = Unique<HANDLE, detail::closeHandle>;   // not for INVALID_HANDLE_VALUE results
using GlobalAtom = Unique<ATOM, detail::closeAtom>;
using MemDc = Unique<HDC, detail::closeMemDc>;

// An object selected into a DC for one scope.
class Selection {
public:
    // A null obj selects nothing, and then there is nothing to restore.
    Selection(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (old_) SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// For use while handling WM_PAINT: BeginPaint validates the update region, and EndPaint must
// follow even if nothing was drawn.
class PaintDc {
public:
    explicit PaintDc(HWND h) : hwnd_(h) { dc_ = BeginPaint(h, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { EndPaint(hwnd_, &ps_); }
    HDC get() const { return dc_; }
    const RECT& area() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
};

class WindowDc {
public:
    // A null window gives the DC of the whole screen.
    explicit WindowDc(HWND h) : hwnd_(h), dc_(GetDC(h)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Paints off-screen and copies the result on destruction, so a label rewritten
// every second does not flicker.
class BufferedDc {
public:
    BufferedDc(HDC target, const RECT& r)
        : target_(target), rect_(r), mem_(CreateCompatibleDC(target)),
          bitmap_(CreateCompatibleBitmap(target, width(), height())), select_(mem_.get(), bitmap_.get()) {
        // Callers keep using the target's coordinates: with r.left at 40, x = 40 lands in column 0
        // of the bitmap.
        SetViewportOrgEx(mem_.get(), -r.left, -r.top, nullptr);
    }
    BufferedDc(const BufferedDc&) = delete;
    BufferedDc& operator=(const BufferedDc&) = delete;
    ~BufferedDc() {
        if (bitmap_) BitBlt(target_, rect_.left, rect_.top, width(), height(), mem_.get(), rect_.left, rect_.top, SRCCOPY);
    }
    // Without a bitmap the drawing goes straight to the target, and the destructor copies nothing.
    HDC get() const { return bitmap_ ? mem_.get() : target_; }

private:
    // At least 1, so an empty or inverted rectangle never asks GDI for a zero or negative size.
    int width() const { return rect_.right - rect_.left > 0 ? rect_.right - rect_.left : 1; }
    int height() const { return rect_.bottom - rect_.top > 0 ? rect_.bottom - rect_.top : 1; }
    HDC target_;
    RECT rect_;
    MemDc mem_;
    Bitmap bitmap_;
    // Declared last to be destroyed first: the bitmap must leave the DC before it can be deleted.
    Selection select_;
};

} // namespace oravix::win32
