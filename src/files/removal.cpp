#include "files/removal.h"

namespace tw {

// Nothing is registered for removal yet: the temporary area arrives with
// the extraction of embedded files.
void removeTempFiles() {}

}  // namespace tw
