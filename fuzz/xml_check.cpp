// The XML check of application manifests on any bytes. A fault always says
// where it is; a well-formed document has a root element.
#include "image/xml_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace twpack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  XmlElement root;
  const std::string fault = xmlFault(text, root);
  if (!fault.empty() && fault.rfind("line ", 0) != 0) std::abort();
  if (fault.empty() && root.name.empty()) std::abort();
  const std::string manifestFault = applicationManifestFault(text);
  if (!fault.empty() && manifestFault != "not well-formed XML: " + fault) std::abort();
  return 0;
}
