// The sine and cosine tables of the pattern formulas and their lookups.
#pragma once

namespace cs {

// Fills SinTable and CosTable; once, at start-up, before any pattern is computed.
void BuildTrigTables();

}  // namespace cs
