// Readies the process as every test program is readied (its standard streams, the ending
// signals, a temporary folder and a display of its own: tests run side by side under
// ctest -j), gives it a data folder of its own, starts the framework's GUI runtime once,
// so parameter trees, timers, fonts and components work in every test, then runs the
// tests on this (the message) thread.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/ScopedDataFolder.h"
#include "support/TestProgramStart.h"

int main (int argc, char** argv)
{
    testprogram::begin();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI runtime;
    const ScopedDataFolder dataFolder;
    return RUN_ALL_TESTS();
}
