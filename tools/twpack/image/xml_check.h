// Checks of XML text before it goes into a launcher file: well-formedness
// (XML 1.0, in UTF-8, without a document type declaration, which an
// application manifest never has), and the root element that Windows
// requires of an application manifest.
#ifndef TW_TOOLS_TWPACK_IMAGE_XML_CHECK_H_
#define TW_TOOLS_TWPACK_IMAGE_XML_CHECK_H_

#include <string>
#include <utility>
#include <vector>

namespace twpack {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // values as written
};

// Empty when text is a well-formed document; otherwise what is wrong,
// beginning with its place ("line 3, column 7: ..."). root receives the
// document's root element.
std::string xmlFault(const std::string& text, XmlElement& root);

// The same, and the root must be an <assembly> element in the namespace
// urn:schemas-microsoft-com:asm.v1 with manifestVersion="1.0": Windows
// refuses to start a program whose manifest has another root.
std::string applicationManifestFault(const std::string& text);

}  // namespace twpack

#endif  // TW_TOOLS_TWPACK_IMAGE_XML_CHECK_H_
