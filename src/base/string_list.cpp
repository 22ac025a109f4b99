#include "base/string_list.h"

namespace tw {

const String emptyString;

}  // namespace tw
