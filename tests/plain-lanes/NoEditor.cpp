// The plain-lane test program has the processor without its editor.

#include "processor/FloatLanes.h"
#include "processor/VerbProcessor.h"

static_assert (TORVA_LANES_PLAIN, "the plain-lane tests must run the plain C++ lanes");

juce::AudioProcessorEditor* VerbProcessor::createEditor()
{
    return nullptr;
}
