#ifndef MIRELTA_GEN_FORMATTING_H
#define MIRELTA_GEN_FORMATTING_H
//*************************************************************************
//* Numbers as the programs and the file headers print them: a measured
//* value with the digits its error allows, counts with their noun, and
//* channel lists as -c takes them.
//*************************************************************************

#include <string>
#include <vector>

namespace lcgen {

// Channel numbers as -c takes them: "5,11", "5,all".
std::string Join(const std::vector<int> &v);
// "11.2686": a value with the digits its error allows, down to the error's
// second significant digit (eight digits if the error is 0).
std::string RoundedToError(double value, double error);
// "0.0053": an error to two significant digits, trailing zeros kept.
std::string ErrorDigits(double error);
// "11.2686 +- 0.0053": the value and its error so.
std::string Measured(double value, double error);
// "1 point", "2 points": a count and its noun, in the singular for one.
std::string Count(long long n, const std::string &noun);

} // namespace lcgen

#endif
