#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <string_view>

#include "processor/Parameters.h"
#include "processor/XmlIntake.h"

// A host's plug-in state block: the framework's binary wrapper (magic number, length
// field, UTF-8 text, a zero byte) around the parameter tree as XML, a root "TORVA"
// with one PARAM child per parameter carrying its id and its value in its own units.
namespace stateblock
{
// The ten parameter values, in the order of params::all.
using Values = std::array<float, params::all.size()>;

// The XML text inside the block's wrapper, or nothing when the wrapper is wrong. The
// wrapper rules are the framework's: more than 8 bytes, the magic number, a positive
// length field, and the text read from byte 8 for the smaller of that length and what
// the block holds.
std::optional<std::string_view> textOf (const void* data, int sizeInBytes);

// The document element of the block's text, or nothing when the wrapper is wrong or
// the text is refused or not well-formed.
std::optional<xmlintake::Element> read (const void* data, int sizeInBytes);

// True when the element names the parameter tree, in any letter case.
bool isParameterTree (const xmlintake::Element& root);

// The value each parameter takes from the tree. A parameter is found by the id of a
// child of the root, whatever the child's tag; of several children with one id the
// last counts. Its value text is read exactly (numbertext::read); a missing value or
// one that is not a number gives the parameter's default, a number beyond the range
// (infinity included) the nearer end of it, and the reverb type snaps to a whole
// index. Everything else in the tree is ignored.
Values valuesOf (const xmlintake::Element& root, const juce::AudioProcessorValueTreeState& apvts);

// The parameter tree as the program writes it: the root, then one PARAM per parameter
// in the order of their ids (as the framework orders a new tree), each with its id and
// its value. A value is written in
// the framework's shortest form that reads back to the same float, so a saved block
// restores exactly the values that played and saves the same bytes again.
juce::ValueTree makeTree (const juce::Identifier& rootType, const Values& values);
} // namespace stateblock
