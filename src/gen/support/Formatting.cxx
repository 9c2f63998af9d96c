/*
 * Turns numbers, lists and counts into text without keeping any state; a measured value and its
 * error both go through SignificantDigits, the error with two digits and the value with a number
 * derived from the two magnitudes.
 */
#include "gen/support/Formatting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gen/setup/Processes.h"

namespace lcgen {

std::string Join(const std::vector<int> &v)
{
   std::string s;
   for (int x : v) s += (s.empty() ? "" : ",") + (x == kAnyChannel ? std::string("all") : std::to_string(x));
   return s;
}

namespace {
// printf's %#.*g, which keeps trailing zeros, without a trailing point.
std::string SignificantDigits(double value, int digits)
{
   char text[48];
   std::snprintf(text, sizeof text, "%#.*g", digits, value);
   std::string s = text;
   // The # flag leaves a bare point when no decimals follow: 12 to two digits prints as "12.".
   if (!s.empty() && s.back() == '.') s.pop_back();
   return s;
}
} // namespace

std::string RoundedToError(double value, double error)
{
   // The negated comparisons also catch NaN, and zero has to stay out because log10 has no finite
   // value there.
   if (!(error > 0.) || !std::isfinite(error) || !(value != 0.) || !std::isfinite(value)) {
      char text[48];
      std::snprintf(text, sizeof text, "%.8g", value);
      return text;
   }
   // Significant digits of the value down to the error's second digit.
   const int digits = int(std::floor(std::log10(std::fabs(value)))) - int(std::floor(std::log10(error))) + 2;
   // For 11.2686 and 0.0053 the exponents are 1 and -3, so 1 + 3 + 2 = 6 digits; an error far
   // above the value would give zero or fewer, hence the minimum of two.
   return SignificantDigits(value, std::max(digits, 2));
}

std::string ErrorDigits(double error)
{
   // A zero, negative, infinite or NaN error prints as a plain "0".
   return error > 0. && std::isfinite(error) ? SignificantDigits(error, 2) : "0";
}

std::string Measured(double value, double error)
{
   return RoundedToError(value, error) + " +- " + ErrorDigits(error);
}

std::string Count(long long n, const std::string &noun)
{
   return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

} // namespace lcgen
