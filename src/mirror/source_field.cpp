// PLACEHOLDER until the source field is built.
#include "mirror/source_field.h"

namespace cs {

void ComputeSourceField() {}

}  // namespace cs
