// The parting quotation written after the banner when Quotes is "On".
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/text_out.h"

namespace cs {

inline constexpr int kQuotationCount = 47;

using Quotation = std::vector<std::string_view>;

// The 47 entries, each 1 to 14 lines of at most 79 characters.
const std::array<Quotation, kQuotationCount>& Quotations();

// Writes entry int(r * 47), r the next random real, one line each.
void WriteQuotation(platform::TextOut& out);

}  // namespace cs
