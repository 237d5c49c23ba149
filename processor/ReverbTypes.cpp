/*
 * Holds the fixed table of six reverb-type rows and looks a row up by index, clamping any
 * out-of-range index to the nearest end so a lookup never reads past the table.
 */
#include "processor/ReverbTypes.h"

#include <cstddef>

namespace
{
constexpr std::array<ReverbTypeInfo, numReverbTypes> reverbTypeTable { {
    { 0.55f, 0.62f, 0.45f, 0.85f, 0.55f, 0.60f, false }, // ROOM
    { 1.35f, 0.72f, 0.35f, 0.45f, 1.30f, 1.00f, false }, // HALL
    { 0.85f, 0.78f, 0.30f, 0.70f, 0.85f, 0.70f, false }, // CHAMBER
    { 0.70f, 0.85f, 0.12f, 0.15f, 0.40f, 1.30f, false }, // PLATE
    { 1.10f, 0.70f, 0.80f, 0.50f, 1.10f, 0.80f, false }, // DARK
    { 0.75f, 0.80f, 0.25f, 1.00f, 0.70f, 0.40f, true },  // GATED
} };
} // namespace

const ReverbTypeInfo& getTypeInfo (int index) noexcept
{
    // For example, -3 reads row 0 and 9 reads row 5.
    if (index < 0)
        index = 0;
    if (index > numReverbTypes - 1)
        index = numReverbTypes - 1;
    return reverbTypeTable[static_cast<std::size_t> (index)];
}
