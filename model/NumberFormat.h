#pragma once
// Numbers as text with the picture patterns of the original class library ("0.###", "0.##",
// "0.00", "#,##0.0", ...): '0' is a digit that is always written, '#' a digit written only when
// it is significant, '.' the place of the decimal separator, ',' anywhere in the integer part
// turns on thousands separators; text in single or double quotes and every other character is
// copied. The value is rounded half away from zero at its 15th significant digit first and then at
// the last decimal place of the pattern, as the class library does; a result that shows only
// zeros has no minus sign.

#include <string>
#include <string_view>

namespace lumetra {

std::string FormatNumber(std::string_view pattern, double value, std::string_view decimalSeparator = ".",
                         std::string_view thousandsSeparator = ",");

}  // namespace lumetra
