// Gives the process a display and a data folder of its own (tests run side by side
// under ctest -j), starts the framework's GUI runtime once, so parameter trees,
// timers, fonts and components work in every test, then runs the tests on this (the
// message) thread.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/PrivateDisplay.h"
#include "support/ScopedDataFolder.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    privatedisplay::start();
    juce::ScopedJuceInitialiser_GUI runtime;
    const ScopedDataFolder dataFolder;
    return RUN_ALL_TESTS();
}
