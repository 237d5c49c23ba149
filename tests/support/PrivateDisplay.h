#pragma once

// Gives this test process a virtual X display of its own, so nothing one test does to
// a display (windows, the pointer, the keyboard focus, interned atoms, a server reset
// when its last client leaves) can reach a test running beside it, as ctest -j runs
// them. Call it first thing in main, before the framework opens its connection.
namespace privatedisplay
{
// Starts Xvfb on a free display number, which the server picks itself (-displayfd),
// and points DISPLAY at it. The server ends with this process. When Xvfb cannot be
// started, DISPLAY is left as it is and a warning says so.
void start();
} // namespace privatedisplay
