// The program's own keyword options: keyword, colon, value, such as Delay:10 or Res:Low.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cs {

// Reads every argument in order, overrides the settings and writes one message line for
// each wrong option (which also sets OptionError to "Yes"). Arguments that match no keyword
// are skipped without a message.
void ReadOptions(const std::vector<std::string>& arguments, std::ostream& messages);

// The value of a number option's text: an optional sign, digits with an optional point and
// fraction, and an optional exponent. Anything that is not wholly such a number is 0.
long double ReadNumber(std::string_view text);

}  // namespace cs
