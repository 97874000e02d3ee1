// The scenefmt command line, kept out of main() so tests run it on their own files.
//
//   scenefmt PATH...           rewrite each file in place (a folder: every .json below it)
//   scenefmt --check PATH...   change nothing; name each file not in the layout
//
// Returns the exit status: 0 all in layout (or rewritten), 1 some file is not in layout
// (--check), 2 a file could not be read, parsed or written, or the command line is wrong.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace bp::tools {

int runFormatCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace bp::tools
