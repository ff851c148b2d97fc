#pragma once
// Number and boolean texts exactly as the game's original runtime wrote them, independent of the
// process locale: a point as decimal separator, no group separators.
#include <string>

namespace engine {

/// "0.##": rounded to 15 significant digits, then to 2 decimals with halves away from zero; no
/// trailing zeros or point, never "-0". 1.005 → "1.01", 1.0 → "1", −0.004 → "0".
/// NaN gives "NaN", infinities "Infinity" / "-Infinity".
std::string FormatFixed2(double value);
/// The same for a float, which keeps 7 significant digits before the 2-decimal rounding.
std::string FormatFixed2(float value);

/// General text: up to 15 significant digits without trailing zeros; exponent form ("1E-05",
/// "1E+15") below 1e-4 and from 1e15 up. −0.0 gives "0".
std::string FormatGeneral(double value);
/// General text of a float: up to 7 significant digits ("0.1", "0.3333333", "1E+07").
std::string FormatGeneral(float value);

/// "True" / "False".
inline const char* FormatBool(bool value) { return value ? "True" : "False"; }

} // namespace engine
