#pragma once

// Gives this test process a virtual X display of its own, so nothing one test does to
// a display (windows, the pointer, the keyboard focus, interned atoms, a server reset
// when its last client leaves) can reach a test running beside it, as ctest -j runs
// them, and nothing else on the machine can reach the tests' display. Call it first
// thing in main, before the framework opens its connection.
namespace privatedisplay
{
// Display numbers below this are left to desktops, remote sessions and the programs
// that fall back on ":0" when DISPLAY is unset.
inline constexpr int lowestNumber = 100;

// Starts Xvfb on a free display number from lowestNumber up and points DISPLAY at it.
// The server admits only clients holding a cookie made for it, which lives in an
// authority file that exists only in memory, open in this process and in the server
// (XAUTHORITY names it); the server ends with this process. When Xvfb cannot be
// started, DISPLAY and XAUTHORITY are left as they are and a warning says so.
void start();
} // namespace privatedisplay
