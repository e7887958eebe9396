/* A stand-in window manager for the end-to-end test: it announces itself as an EWMH window
 * manager that activates windows on request, maps and configures windows as asked, and
 * reports on standard output what a real one would go by:
 *   map WINDOW motif FLAGS FUNCTIONS DECORATIONS   (or "motif none"), when a window is mapped
 *   activate WINDOW source SOURCE time TIME         for each _NET_ACTIVE_WINDOW request
 * Like a window manager that prevents focus stealing, it refuses an activation request that
 * carries no time stamp; otherwise it raises the window, focuses it and sets _NET_ACTIVE_WINDOW.
 * It never focuses a window on its own. Usage: xwm (prints "ready" once it manages the screen) */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

static int other_manager(Display* display, XErrorEvent* error) {
    (void)display;
    if (error->request_code == 2 /* X_ChangeWindowAttributes */) {
        fprintf(stderr, "another window manager is running\n");
        exit(1);
    }
    return 0; /* a window gone meanwhile: nothing to do */
}

static void report_map(Display* display, Window window, Atom motif) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, window, motif, 0, 5, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != NULL && format == 32 && count >= 3) {
        const long* hints = (const long*)data;
        printf("map 0x%lx motif 0x%lx 0x%lx 0x%lx\n", window, hints[0], hints[1], hints[2]);
    } else {
        printf("map 0x%lx motif none\n", window);
    }
    if (data != NULL)
        XFree(data);
    fflush(stdout);
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XSetErrorHandler(other_manager);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);

    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);

    Window self = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    XChangeProperty(display, self, check, XA_WINDOW, 32, PropModeReplace, (unsigned char*)&self, 1);
    XChangeProperty(display, self, wm_name, utf8, 8, PropModeReplace, (unsigned char*)"stand-in",
                    8);
    XChangeProperty(display, root, check, XA_WINDOW, 32, PropModeReplace, (unsigned char*)&self, 1);
    Atom list[] = {supported, check, active, wm_name};
    XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace, (unsigned char*)list,
                    4);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);

    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == MapRequest) {
            report_map(display, e.xmaprequest.window, motif);
            XMapWindow(display, e.xmaprequest.window);
        } else if (e.type == ConfigureRequest) {
            XWindowChanges changes;
            changes.x = e.xconfigurerequest.x;
            changes.y = e.xconfigurerequest.y;
            changes.width = e.xconfigurerequest.width;
            changes.height = e.xconfigurerequest.height;
            changes.border_width = e.xconfigurerequest.border_width;
            changes.sibling = e.xconfigurerequest.above;
            changes.stack_mode = e.xconfigurerequest.detail;
            XConfigureWindow(display, e.xconfigurerequest.window,
                             (unsigned)e.xconfigurerequest.value_mask, &changes);
        } else if (e.type == ClientMessage && e.xclient.message_type == active) {
            Window window = e.xclient.window;
            long source = e.xclient.data.l[0];
            Time time = (Time)e.xclient.data.l[1];
            printf("activate 0x%lx source %ld time %lu\n", window, source, (unsigned long)time);
            fflush(stdout);
            if (time == CurrentTime)
                continue;
            XRaiseWindow(display, window);
            XSetInputFocus(display, window, RevertToPointerRoot, time);
            XChangeProperty(display, root, active, XA_WINDOW, 32, PropModeReplace,
                            (unsigned char*)&window, 1);
        }
        XSync(display, False);
    }
}
