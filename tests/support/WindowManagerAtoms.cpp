// A bare virtual X display (no window manager) has not interned the window-manager
// atoms that the framework looks up without creating them, and putting a component
// on the desktop then fails with an X error. Interning them once, before the framework
// opens its own connection, lets tests create real windows and feed them mouse events.
// The connection stays open for the life of the process: a virtual server that loses
// its last client resets and forgets its atoms.

#if defined(__linux__)

#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (x11 == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);

            auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

            if (openDisplay != nullptr && internAtom != nullptr)
            {
                display = openDisplay (nullptr);

                if (display != nullptr)
                {
                    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                              "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                              "_NET_WM_STATE_HIDDEN" })
                        internAtom (display, name, 0);
                }
            }
        }

        // Kept here, reachable, so that a leak checker sees the open connection as intended.
        void* display = nullptr;
    };

    const WindowManagerAtoms windowManagerAtoms;
}

#endif
