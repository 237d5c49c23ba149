// The virtual X server the tests run on has no window manager, so the atoms that a
// window manager would have made (WM_STATE and its kin) do not exist. The
// framework reads some of them without checking, which the server answers with a
// fatal BadAtom error as soon as a component goes on the desktop. Before the
// framework connects, this makes those atoms exist, and keeps its own connection
// open so that the server does not reset and forget them.

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return;

        for (const auto* name : { "WM_STATE", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR" })
            internAtom (display, name, 0);
    }
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace
