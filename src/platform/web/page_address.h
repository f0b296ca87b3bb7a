// The page address as the program's command line: the settings come from the query of the
// address (?Mirror=4&Palette=Bars&seed=3), under the same names as the keyword options.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments the query stands for, in its order: each name=value of the keyword options
// becomes the keyword option name:value, read and checked by the same code as on the command
// line (Mirror=4 is Mirror:4, and Mirror=0 gives its message); seed and fps become the flags
// --seed and --fps with their value. Names and values are percent-decoded, '+' is a blank. A
// name that begins with '-' is no option of the page and is left out, so the query cannot
// ask for flags such as --headless. record (the form of the page's recordings) is the
// page's own and no argument.
std::vector<std::string> ArgumentsOfQuery(std::string_view query);

// What is wrong with the query's seed and fps, in the address's own words, one line for each
// wrong one in the query's order ("seed must be a whole number from 0 to ..."); nothing if
// they are good. A visitor wrote seed=, not the flag --seed that the command line would name.
// Good here is exactly what the command line takes for --seed and --fps; record takes gif,
// webp or mp4.
std::vector<std::string> FlagErrorsOfQuery(std::string_view query);

}  // namespace platform
