#pragma once

#include <functional>
#include <string>

// What every test program does first, before its tests and before the framework starts.
namespace testprogram
{
// In this order:
//  - puts /dev/null on any standard stream (stdin, stdout, stderr) the program was
//    started without, so that nothing opened later (a display connection, the
//    framework's wake-up sockets) takes a standard stream's number and has the test
//    report written into it;
//  - takes over the ending signals (EndingSignals.h);
//  - gives the program a temporary folder of its own (PrivateTemporaryFolder.h) and a
//    display of its own (PrivateDisplay.h).
// Both last as long as the program and are removed when it ends, however it ends but
// for a kill -9. A program that cannot have either says why and ends with a failing
// status. `beforeFirstConnection` is as in privatedisplay::Display::Options.
void begin (std::function<void (const std::string& displayName)> beforeFirstConnection = {});
} // namespace testprogram
