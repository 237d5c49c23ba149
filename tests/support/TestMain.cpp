// Starts the framework's GUI runtime once, so parameter trees, timers, fonts and
// components work in every test, then runs the tests on this (the message) thread.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI runtime;
    return RUN_ALL_TESTS();
}
