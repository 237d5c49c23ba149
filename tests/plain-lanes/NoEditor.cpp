// The plain-lane test program has the processor without its editor.

#include "processor/FloatLanes.h"
#include "processor/VerbProcessor.h"

#if TORVA_PLAIN_LANES
static_assert (TORVA_LANES_PLAIN, "the plain-lane tests must run the plain C++ lanes");
#endif

juce::AudioProcessorEditor* VerbProcessor::createEditor()
{
    return nullptr;
}
