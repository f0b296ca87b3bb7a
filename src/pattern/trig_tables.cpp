// PLACEHOLDER until the trigonometric tables are built.
#include "pattern/trig_tables.h"

namespace cs {

void BuildTrigTables() {}

}  // namespace cs
