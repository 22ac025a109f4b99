/*
 * Checks that a text is well-formed XML in UTF-8 and, on top of that, that it is an application
 * manifest. A Checker moves one position through the text, and its methods either step over the
 * construct they stand at or throw a Fault with a byte offset. xmlFault catches the Fault and
 * turns the offset into a line and column; an empty result means that no fault was found. The
 * encoding is checked over the whole text first, because all later reading relies on it. Only the
 * root element's name and attributes are handed out, and applicationManifestFault judges the
 * manifest by them.
 */
#include "xml_check.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "base/utf8.h"

namespace twpack {

namespace {

const char kAssemblyNamespace[] = "urn:schemas-microsoft-com:asm.v1";

// Thrown inside Checker and caught in xmlFault. at is a byte offset into the text, not a column.
struct Fault {
  size_t at;
  std::string what;
};

// Leaves out most control characters, the surrogates, U+FFFE and U+FFFF. As zero is refused too,
// peek can use it for the end of the text.
bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The colon counts as an ordinary name character here, so prefixes are not examined until
// applicationManifestFault splits the root's name.
bool isNameStart(char32_t c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
  return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string codePointName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// A recursive-descent reader that only checks. Open elements are kept on a
// list instead of the call stack, so deep nesting cannot exhaust it.
class Checker {
 public:
  explicit Checker(const std::string& text) : text_(text) {}

  // The order follows the grammar: declaration, comments and instructions, one root element, then
  // comments and instructions again. Whatever misc leaves unread tells which fault to report.
  void run(XmlElement& root) {
    checkEncoding();
    // The character after "<?xml" decides: "<?xml-stylesheet" is an ordinary processing
    // instruction and is left to misc.
    if (lookingAt("<?xml") && pos_ + 5 < text_.size() &&
        (isSpace(static_cast<unsigned char>(text_[pos_ + 5])) || text_[pos_ + 5] == '?')) {
      xmlDeclaration();
    }
    misc();
    if (atEnd()) fail("the document has no root element");
    if (lookingAt("<!DOCTYPE")) fail("a document type declaration (<!DOCTYPE) is not supported");
    if (peek() != '<') fail("text before the root element");
    elements(root);
    misc();
    if (!atEnd()) fail(peek() == '<' ? "a second root element" : "text after the root element");
  }

 private:
  struct Open {
    std::string name;
    size_t at;
  };

  // Valid UTF-8 of XML characters throughout; a byte-order mark is skipped.
  void checkEncoding() {
    // Tested before decoding, since a UTF-16 mark is not valid UTF-8 and would otherwise get the
    // less helpful message below.
    if (text_.size() >= 2 && ((text_[0] == '\xFE' && text_[1] == '\xFF') ||
                              (text_[0] == '\xFF' && text_[1] == '\xFE'))) {
      fail("the text is UTF-16; the manifest must be UTF-8");
    }
    if (lookingAt("\xEF\xBB\xBF")) pos_ = 3;
    // Goes through the text once without moving pos_. A length of 0 marks a bad sequence; ruling
    // that out here means take moves forward each time it is called within the text.
    for (size_t at = pos_; at < text_.size();) {
      const auto [code, length] = tw::decodeUtf8(text_, at);
      if (length == 0) throw Fault{at, "the text is not valid UTF-8"};
      if (!isXmlChar(code)) {
        throw Fault{at, "the character " + codePointName(code) + " is not allowed in XML"};
      }
      at += length;
    }
  }

  bool atEnd() const { return pos_ >= text_.size(); }
  // Returns 0 at the end, so comparisons with a character fail there without a separate test.
  char32_t peek() const { return atEnd() ? 0 : tw::decodeUtf8(text_, pos_).code; }
  char32_t take() {
    const auto [code, length] = tw::decodeUtf8(text_, pos_);
    pos_ += length;
    return code;
  }
  // Near the end compare sees a shorter piece, which is unequal, so no length check is needed.
  // pos_ may equal the size but must not exceed it.
  bool lookingAt(const char* literal) const {
    return text_.compare(pos_, std::char_traits<char>::length(literal), literal) == 0;
  }
  void expect(const char* literal, const std::string& what) {
    if (!lookingAt(literal)) fail("expected " + what);
    pos_ += std::char_traits<char>::length(literal);
  }
  [[noreturn]] void fail(const std::string& what) const { throw Fault{pos_, what}; }

  // The result tells whether there was any space, which the callers need where XML demands a
  // separator.
  bool skipSpace() {
    const size_t start = pos_;
    while (!atEnd() && isSpace(peek())) ++pos_;
    return pos_ != start;
  }

  // what describes the expected name and goes into the message. The name is returned as its UTF-8
  // bytes.
  std::string name(const std::string& what) {
    const size_t start = pos_;
    if (atEnd() || !isNameStart(peek())) fail("expected " + what);
    take();
    while (!atEnd() && isNameChar(peek())) take();
    return text_.substr(start, pos_ - start);
  }

  // Comments, processing instructions and white space.
  void misc() {
    // Runs until neither a comment nor an instruction follows; the caller decides whether what
    // comes next is allowed.
    while (true) {
      skipSpace();
      if (lookingAt("<!--")) {
        comment();
      } else if (lookingAt("<?")) {
        processingInstruction();
      } else {
        return;
      }
    }
  }

  void comment() {
    // Skips "<!--", which the caller has already seen.
    pos_ += 4;
    while (true) {
      if (atEnd()) fail("the comment is not closed with -->");
      // Two hyphens may appear only as part of the closing "-->". A comment ending in "--->"
      // fails, because its first two hyphens are not followed by '>'.
      if (lookingAt("--")) {
        if (lookingAt("-->")) {
          pos_ += 3;
          return;
        }
        fail("'--' is not allowed inside a comment");
      }
      take();
    }
  }

  void processingInstruction() {
    const size_t start = pos_;
    pos_ += 2;
    std::string target = name("the target of a processing instruction");
    // Lowered so that "XML" or "Xml" is refused as well. A declaration gets here when something
    // precedes it, such as a blank line, as run accepts it only at the start.
    for (char& c : target) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (target == "xml") {
      throw Fault{start, "the XML declaration is allowed only at the very beginning"};
    }
    // An instruction may consist of its target alone; otherwise a space must separate the target
    // from the data.
    if (lookingAt("?>")) {
      pos_ += 2;
      return;
    }
    if (!skipSpace()) fail("expected a space after the target of a processing instruction");
    while (!lookingAt("?>")) {
      if (atEnd()) fail("the processing instruction is not closed with ?>");
      take();
    }
    pos_ += 2;
  }

  void cdata() {
    // The length of "<![CDATA[". Up to "]]>" nothing has a meaning, so '<' and '&' pass.
    pos_ += 9;
    while (!lookingAt("]]>")) {
      if (atEnd()) fail("the CDATA section is not closed with ]]>");
      take();
    }
    pos_ += 3;
  }

  // At '&': a character reference or one of the five predefined entities.
  // Returns the text it stands for.
  std::string reference() {
    // Kept so that a well-written reference to something unacceptable is reported at its '&' and
    // not behind it.
    const size_t start = pos_;
    ++pos_;
    std::string text;
    if (lookingAt("#")) {
      ++pos_;
      // Only a small x introduces hexadecimal digits, while the digits themselves may be in either
      // case.
      const bool hex = lookingAt("x");
      if (hex) ++pos_;
      char32_t code = 0;
      size_t digits = 0;
      while (!atEnd()) {
        const char32_t c = peek();
        int digit = -1;
        if (c >= '0' && c <= '9') digit = static_cast<int>(c - '0');
        if (hex && c >= 'a' && c <= 'f') digit = static_cast<int>(c - 'a' + 10);
        if (hex && c >= 'A' && c <= 'F') digit = static_cast<int>(c - 'A' + 10);
        if (digit < 0) break;
        // Stops growing once past the last code point, so a long run of digits cannot wrap around
        // to a valid character. The largest step, 0x10FFFF * 16 + 15, still fits 32 bits. For
        // "&#65;" code goes 0, 6, 65.
        code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        ++digits;
        ++pos_;
      }
      if (digits == 0 || !lookingAt(";"))
        fail("a character reference must be &#digits; or &#xhex;");
      ++pos_;
      // A reference cannot bring in what the text itself may not contain: "&#0;" is refused.
      if (!isXmlChar(code)) {
        throw Fault{start, "the character reference " + text_.substr(start, pos_ - start) +
                               " is not an XML character"};
      }
      tw::appendUtf8(text, code);
      return text;
    }
    if (atEnd() || !isNameStart(peek())) fail("'&' must begin a reference (write &amp; for '&')");
    const std::string entity = name("an entity name");
    if (!lookingAt(";")) fail("the reference &" + entity + " is not closed with ';'");
    ++pos_;
    if (entity == "lt") return "<";
    if (entity == "gt") return ">";
    if (entity == "amp") return "&";
    if (entity == "apos") return "'";
    if (entity == "quot") return "\"";
    // A document type declaration is not accepted, so a document has no way to define entities
    // beyond these five.
    throw Fault{start, "unknown entity &" + entity + ";"};
  }

  std::string attributeValue() {
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside.
    const char32_t quote = peek();
    if (quote != '"' && quote != '\'') fail("expected a quoted attribute value");
    ++pos_;
    std::string value;
    while (true) {
      if (atEnd()) fail("the attribute value is not closed");
      const char32_t c = peek();
      if (c == quote) {
        ++pos_;
        return value;
      }
      // Looks at the text as written. "&lt;" passes and adds '<' to the value, just as "&quot;"
      // adds a quote without ending it.
      if (c == '<') fail("'<' is not allowed in an attribute value");
      if (c == '&') {
        value += reference();
      } else {
        // Copies the bytes of the character unchanged, so sequences of several bytes stay whole.
        // Tabs and line breaks are kept as they are.
        const size_t start = pos_;
        take();
        value += text_.substr(start, pos_ - start);
      }
    }
  }

  // The declaration of XML 1.0: the version first and required, then an
  // optional encoding, then an optional standalone, in that order. The
  // values are checked as written: a version 1.x, an encoding whose name is
  // UTF-8 in any letter case, standalone exactly yes or no.
  void xmlDeclaration() {
    pos_ += 5;
    const char* const names[] = {"version", "encoding", "standalone"};
    size_t next = 0;
    bool versioned = false;
    while (true) {
      const bool spaced = skipSpace();
      // Tested before the space is demanded, since none is needed in front of "?>".
      if (lookingAt("?>")) break;
      if (!spaced) fail("expected a space in the XML declaration");
      const size_t fieldAt = pos_;
      const std::string field = name("a field of the XML declaration");
      while (next < 3 && field != names[next]) ++next;
      // next only moves forward, which enforces both order and uniqueness. With encoding before
      // version, next is 2 after the encoding, the search for "version" runs to 3, and the fault
      // points at that field.
      if (next == 3) {
        throw Fault{fieldAt, "unexpected field '" + field + "' in the XML declaration"};
      }
      skipSpace();
      expect("=", "'=' after " + field);
      skipSpace();
      const size_t valueAt = pos_;
      attributeValue();
      // Takes the raw text between the quotes, from one past the opening quote and two shorter
      // than the whole. The result of attributeValue is not used because it has references
      // replaced: "&#49;.0" would pass there as 1.0.
      const std::string value = text_.substr(valueAt + 1, pos_ - valueAt - 2);
      if (next == 0) {
        versioned = true;
        if (!isVersionNumber(value)) {
          throw Fault{valueAt, "the XML version must be 1.0 or another 1.x"};
        }
      }
      if (next == 1 && lowerCase(value) != "utf-8") {
        throw Fault{valueAt, "the declared encoding is not UTF-8; the manifest must be UTF-8"};
      }
      if (next == 2 && value != "yes" && value != "no") {
        throw Fault{valueAt, "standalone must be yes or no"};
      }
      ++next;
    }
    // Catches "<?xml?>" as well as a declaration that starts with the encoding.
    if (!versioned) fail("the XML declaration has no version");
    pos_ += 2;
  }

  // "1." and one or more digits.
  static bool isVersionNumber(const std::string& value) {
    // The minimum of three characters refuses "1.", for which all_of would be true over no digits.
    if (value.size() < 3 || value.compare(0, 2, "1.") != 0) return false;
    return std::all_of(value.begin() + 2, value.end(), [](char c) { return c >= '0' && c <= '9'; });
  }

  static std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  }

  // At '<' of a start tag; true for an empty-element tag.
  bool startTag(XmlElement& element) {
    ++pos_;
    element.name = name("an element name after '<'");
    // Names are compared as written, prefix included.
    std::set<std::string> seen;
    while (true) {
      const bool spaced = skipSpace();
      if (lookingAt("/>")) {
        pos_ += 2;
        return true;
      }
      if (lookingAt(">")) {
        ++pos_;
        return false;
      }
      if (atEnd()) fail("the start tag <" + element.name + "> is not closed");
      // Catches attributes that run together, as in a="1"b="2"; the space is optional before '>'
      // and '/>'.
      if (!spaced) fail("expected a space, '>' or '/>' in the start tag <" + element.name + ">");
      const size_t attributeAt = pos_;
      const std::string attribute = name("an attribute name");
      skipSpace();
      expect("=", "'=' after the attribute " + attribute);
      skipSpace();
      const std::string value = attributeValue();
      // insert reports false for a name already present. The fault points at the second
      // occurrence.
      if (!seen.insert(attribute).second) {
        throw Fault{attributeAt, "the attribute " + attribute + " appears twice"};
      }
      element.attributes.emplace_back(attribute, value);
    }
  }

  // open is the innermost element still open. A mismatch is placed at the end tag, and the message
  // adds the line of the start tag, since either may be the wrong one.
  void endTag(const Open& open) {
    const size_t start = pos_;
    pos_ += 2;
    const std::string closed = name("an element name after '</'");
    skipSpace();
    expect(">", "'>' to close the end tag </" + closed + ">");
    if (closed != open.name) {
      throw Fault{start, "the end tag </" + closed + "> does not match the start tag <" +
                             open.name + "> of " + lineOf(open.at)};
    }
  }

  void characterData() {
    // Ends at markup or a reference, which the loop in elements handles.
    while (!atEnd() && peek() != '<' && peek() != '&') {
      if (lookingAt("]]>")) fail("']]>' is not allowed in text");
      take();
    }
  }

  // Each round of the outer loop reads one start tag, and the inner loop reads content until the
  // next start tag or until nothing is open. For <a><b/></a> the first round opens a and stops at
  // <b/>; the second reads b without opening it, then closes a, and both loops end.
  void elements(XmlElement& root) {
    std::vector<Open> open;
    bool first = true;
    do {
      const size_t start = pos_;
      XmlElement element;
      const bool empty = startTag(element);
      // Copied before the content is read, so root may be filled although a fault follows. Later
      // elements are checked and dropped.
      if (first) root = element;
      first = false;
      if (!empty) open.push_back({element.name, start});
      while (!open.empty()) {
        if (atEnd()) {
          // Points at the start tag of the innermost open element, as the end of the text would
          // not show which one was left open.
          throw Fault{open.back().at, "the element <" + open.back().name +
                                          "> is not closed before the end of the document"};
        }
        if (lookingAt("</")) {
          endTag(open.back());
          open.pop_back();
        } else if (lookingAt("<!--")) {
          comment();
        } else if (lookingAt("<![CDATA[")) {
          cdata();
        } else if (lookingAt("<?")) {
          processingInstruction();
        } else if (lookingAt("<!")) {
          fail("'<!' that begins neither a comment nor a CDATA section");
        } else if (lookingAt("<")) {
          // Has to come after the longer literals, all of which begin with '<'. Leaving with an
          // element open sends the outer loop to the next start tag.
          break;
        } else if (lookingAt("&")) {
          reference();
        } else {
          characterData();
        }
      }
    } while (!open.empty());
  }

  std::string lineOf(size_t at) const {
    size_t line = 1;
    for (size_t i = 0; i < at && i < text_.size(); ++i) line += text_[i] == '\n' ? 1 : 0;
    return "line " + std::to_string(line);
  }

  // A reference, not a copy: the text must outlive the Checker.
  const std::string& text_;
  size_t pos_ = 0;
};

std::string place(const std::string& text, size_t at) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The pointer leads into element and is valid only as long as its attributes stay unchanged. As
// startTag refuses duplicates, the first match is the only one.
const std::string* attribute(const XmlElement& element, const std::string& name) {
  for (const auto& [key, value] : element.attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace

std::string xmlFault(const std::string& text, XmlElement& root) {
  try {
    // root is meaningful only if the result is empty.
    Checker(text).run(root);
  } catch (const Fault& fault) {
    return place(text, fault.at) + ": " + fault.what;
  }
  return "";
}

std::string applicationManifestFault(const std::string& text) {
  XmlElement root;
  std::string fault = xmlFault(text, root);
  if (!fault.empty()) return "not well-formed XML: " + fault;
  // Either way of naming the namespace is accepted. <assembly> needs xmlns, while <asm:assembly>
  // is split into "asm" and "assembly" and needs xmlns:asm.
  const size_t colon = root.name.find(':');
  const std::string prefix = colon == std::string::npos ? "" : root.name.substr(0, colon);
  const std::string local = colon == std::string::npos ? root.name : root.name.substr(colon + 1);
  const std::string* space = attribute(root, prefix.empty() ? "xmlns" : "xmlns:" + prefix);
  if (local != "assembly") {
    return "not an application manifest: the root element must be <assembly>, not <" + root.name +
           ">";
  }
  // space is null when the root does not declare the namespace itself. The name is tested first,
  // so a different kind of document is reported by its root element.
  if (!space || *space != kAssemblyNamespace) {
    return std::string(
               "not an application manifest: the <assembly> element must be in the "
               "namespace ") +
           kAssemblyNamespace;
  }
  const std::string* version = attribute(root, "manifestVersion");
  if (!version || *version != "1.0") {
    return "not an application manifest: the <assembly> element must have "
           "manifestVersion=\"1.0\"";
  }
  return "";
}

}  // namespace twpack
