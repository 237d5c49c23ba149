#include "processor/NumberText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace numbertext
{
namespace
{
constexpr std::string_view spaces { " \t\r\n" };

// from_chars leaves its result alone when the number is beyond the float range in
// either direction. The number is then at least about 3.4e38 or below about 1.4e-45,
// so the power of ten of its first significant digit says which: infinity from 10^0
// up, zero below.
float outsideTheFloatRange (std::string_view number)
{
    const bool negative = number.front() == '-';
    if (negative)
        number.remove_prefix (1);

    const auto exponentMark = std::min (number.find_first_of ("eE"), number.size());
    const auto mantissa = number.substr (0, exponentMark);
    const auto point = std::min (mantissa.find ('.'), mantissa.size());
    const auto firstSignificant = mantissa.find_first_of ("123456789");
    if (firstSignificant == std::string_view::npos)
        return negative ? -0.0f : 0.0f;

    long long order = firstSignificant < point ? (long long) (point - firstSignificant - 1)
                                               : -(long long) (firstSignificant - point);

    if (exponentMark < number.size())
    {
        auto exponentText = number.substr (exponentMark + 1);
        if (! exponentText.empty() && exponentText.front() == '+')
            exponentText.remove_prefix (1);

        // An exponent too long for any integer only needs its sign; the mantissa has
        // fewer digits than a text may hold, so a billion outweighs it either way.
        constexpr long long huge = 1'000'000'000;
        long long exponent = 0;
        const auto [end, error] = std::from_chars (exponentText.data(), exponentText.data() + exponentText.size(), exponent);
        if (error == std::errc::result_out_of_range || exponent > huge || exponent < -huge)
            exponent = exponentText.front() == '-' ? -huge : huge;

        order += exponent;
    }

    const float magnitude = order >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return negative ? -magnitude : magnitude;
}
} // namespace

float read (std::string_view text)
{
    const auto first = text.find_first_not_of (spaces);
    if (first == std::string_view::npos)
        return std::numeric_limits<float>::quiet_NaN();

    text = text.substr (first, text.find_last_not_of (spaces) - first + 1);

    float value = 0.0f;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);

    if (end != text.data() + text.size())
        return std::numeric_limits<float>::quiet_NaN();

    if (error == std::errc::result_out_of_range)
        return outsideTheFloatRange (text);

    return value;
}
} // namespace numbertext
