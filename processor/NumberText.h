#pragma once

#include <string_view>

// Reading a number from a text of outside origin (an attribute value of a state
// block or of the settings file).
namespace numbertext
{
// The float that a decimal text denotes, correctly rounded, however many digits it
// has: std::from_chars, so no digit count or exponent can overflow or lose the value.
// Spaces, tabs and line breaks around the number are allowed. Beyond the float range
// a number reads as ±infinity or ±0, as its magnitude says; "inf" and "infinity" read
// as infinity. Any other text that is not one whole number ("lots", "0x10", "1.5ms",
// "+2", an empty text) reads as not-a-number, as does "nan": the caller takes its
// default for it.
float read (std::string_view text);
} // namespace numbertext
