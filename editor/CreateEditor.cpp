// The processor's editor is built here, on the editor's side, so that the processor
// depends on nothing above it.

#include "editor/VerbEditor.h"
#include "processor/VerbProcessor.h"

juce::AudioProcessorEditor* VerbProcessor::createEditor()
{
    return new VerbEditor (*this);
}
