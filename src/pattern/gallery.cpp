// PLACEHOLDER until the gallery is built.
#include "pattern/gallery.h"

namespace cs {

bool WritePatternGallery(const std::string&, std::string& error) {
    error = "the gallery is not built yet";
    return false;
}

}  // namespace cs
