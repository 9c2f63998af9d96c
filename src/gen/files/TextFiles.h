#ifndef MIRELTA_GEN_TEXTFILES_H
#define MIRELTA_GEN_TEXTFILES_H
//*************************************************************************
//* lcgen::ReadLines, lcgen::ShippedFile
//*   The small text files the programs read (beamstrahlung spectra,
//*   parameter sets), read with limits: a file of more than kMaxTextBytes or a line of more than
//*   kMaxLineLength characters is refused at once, so that a device or a
//*   wrong file given by mistake (/dev/zero, an event file) costs nothing.
//*   Only regular files and /dev/null are read: a FIFO or a device is
//*   refused before it is read, and never blocks. A UTF-8 byte-order mark
//*   in front of the first line is skipped.
//*************************************************************************

#include <string>
#include <vector>

namespace lcgen {

constexpr std::size_t kMaxTextBytes = 1 << 20;
constexpr std::size_t kMaxLineLength = 1000;

// The lines of `path`, without their newlines. False, with the reason, if
// the file cannot be read or breaks a limit.
bool ReadLines(const std::string &path, std::vector<std::string> &lines, std::string &error);

// Whether `path` is of a kind that is read as text, a regular file or
// /dev/null (a FIFO or a device would block or never end); false, with the
// reason (without the path), if not. For files too large for ReadLines,
// read as streams.
bool IsTextFileKind(const std::string &path, std::string &error);

// Something exists at `path`: a file, a directory, a device (it need not be
// readable).
bool Exists(const std::string &path);

// The first of the places a shipped data file (`relative` to the data
// directory, e.g. "beamstrahlung.txt") is looked for that holds it:
// $MIRELTA_DATA_DIR, share/mirelta beside the running program's bin/ (an
// installation moved elsewhere), the configured data directory, the source
// tree. Empty if none does.
std::string ShippedFile(const std::string &relative);

} // namespace lcgen

#endif
