#ifndef MIRELTA_GEN_PARAMETERFILES_H
#define MIRELTA_GEN_PARAMETERFILES_H
//*************************************************************************
//* lcgen::ReadParameters, lcgen::ParameterRecord
//*   Standard Model parameter sets in files of `key = value` lines ('#'
//*   starts a comment), as --parameters reads them:
//*
//*     scheme  fixed (the default) or gmu
//*     alpha sin2w   the inputs of the fixed scheme
//*     gf mw         the inputs of the gmu scheme (both needed)
//*     mz mh mt mb mc mtau   masses [GeV]
//*     wz ww wh wt           total widths [GeV]; the Z, W and top widths
//*                           are tree-level where not given
//*     alphas                alpha_s of the QCD factor 1 + alpha_s/pi of
//*                           quark pairs and widths; 0 for tree level
//*
//*   A key not given keeps its default value. Refused, naming the line and
//*   the key: an unknown or repeated key, a value that is not a finite
//*   positive number (alphas: in [0, 1)), a key of the other scheme, and an
//*   inconsistent set (mW >= mZ, sin^2(theta_W) >= 1, a b, c or tau mass
//*   that closes its Z or W decay channel, which would renumber the
//*   channels, a top mass that closes t -> b W+, or inputs whose couplings
//*   or widths leave the range of doubles).
//*
//*   A bare shipped name (default, pdg) is the shipped set even where a file
//*   of that name lies in the working directory (./pdg reads the file). Only
//*   regular files and /dev/null are read, never a FIFO or a device.
//*************************************************************************

#include <string>
#include <utility>
#include <vector>

#include "genlib/GENSMParameters.h"

namespace lcgen {

// What reading a set tells besides the set: the keys the file gives, in
// the order of the keys, and warnings for the user.
struct ParameterNotes {
   std::vector<std::string> keys;
   std::vector<std::string> warnings;
};

// The set of the file `path`, or of the shipped set of that name (default,
// pdg: data/parameters/<name>.txt). False, with the reason, if it cannot be
// read or is refused.
bool ReadParameters(const std::string &path, GENSMParameters &parameters, std::string &error,
                    ParameterNotes *notes = nullptr);

// The keys of a set that a process never reads, whatever its channels, with
// or without --complete: e.g. the Higgs width where every Higgs is on
// shell, the top mass and width without a top pair.
std::vector<std::string> KeysUnusedBy(const std::string &process, bool complete);
// The shipped sets' names, for --help.
std::string ShippedParameterSets();

// Every value the set gives the calculation, in the file's keys and order,
// each in the shortest digits that read back to its bits: the scheme, alpha and
// sin2w, gf, the masses, and the total widths in use (the tree-level ones
// where none is given). The record a result or an event file carries.
std::vector<std::pair<std::string, std::string>> ParameterRecord(const GENSMParameters &parameters);
// The record as one line, "scheme=fixed alpha=0.0078125 ...".
std::string ParameterLine(const GENSMParameters &parameters);
// The shortest decimal that reads back as v.
std::string ShortestDigits(double v);

} // namespace lcgen

#endif
