/* Prints one line per top-level X window mapped on the display:
 *   <CLOCK_MONOTONIC seconds> <window id> <WM_CLASS name>
 * after a first line "ready" (Wine maps unmanaged windows override-redirect: those count too). The benchmark times a launch to its window's MapNotify. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <time.h>

/* A window may be gone before its class is read: ignore such errors. */
static int ignore(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

int main(void) {
    XSetErrorHandler(ignore);
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    puts("ready");
    fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != MapNotify) continue;
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        XClassHint hint = {0};
        const char* name = "-";
        if (XGetClassHint(d, e.xmap.window, &hint) && hint.res_name) name = hint.res_name;
        printf("%ld.%09ld 0x%lx %s\n", (long)ts.tv_sec, ts.tv_nsec, e.xmap.window, name);
        fflush(stdout);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
}
