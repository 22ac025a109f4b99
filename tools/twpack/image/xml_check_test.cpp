/*
 * Pins down, through exact message strings, what xmlFault and applicationManifestFault accept and
 * reject. The cases sit in tables of input and expected result, and a loop runs the function on
 * each row; an empty string stands for acceptance. The messages carry line and column, so a change
 * of wording, or of the place where a problem is reported, shows up here. The manifest cases add
 * the root's name, namespace and version, and expect an XML fault to come back behind a prefix of
 * its own.
 */
#include "xml_check.h"

#include <gtest/gtest.h>

namespace twpack {
namespace {

// A start tag without its end: the manifest cases append </assembly> to get an accepted document,
// or use it bare to get the message for an unclosed element.
const std::string kAssembly =
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">";

TEST(XmlCheck, AcceptsWellFormedDocuments) {
  // The rows cover a byte order mark, both quote styles, a 1.x version, comments and processing
  // instructions around the root, and names beyond ASCII. The CDATA section closes at the last
  // three characters of ]]]]>, so its content ends in ]]; in plain text ]] passes because no >
  // follows it.
  const char* const documents[] = {
      "<a/>",
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes'?>\n<a/>\n",
      "<?xml version=\"1.0\"?><!-- before --><?pi data?><a/><!-- after -->\n",
      "<?xml version='1.1' encoding='Utf-8' standalone=\"no\" ?><a/>",
      "<a x='1' y=\"&lt;&#65;&#x42;&quot;\">text &amp; more<b/><![CDATA[<not markup> & ]]]]>"
      "<c>\xc3\xa4\xe6\x97\xa5</c><?target x?></a>",
      "<\xc3\xa4:b xmlns:\xc3\xa4='u'></\xc3\xa4:b  >",
      "<a>]]</a>",
  };
  for (const char* text : documents) {
    XmlElement root;
    EXPECT_EQ(xmlFault(text, root), "") << text;
  }
  // root must describe the outer <r>, not the nested <c>. Attribute values are expected with their
  // references resolved: &amp; as a single &, and &#x10000; as the four UTF-8 bytes F0 90 80 80.
  XmlElement root;
  ASSERT_EQ(xmlFault("<r a='x&amp;y' b=\"&#x10000;\"><c/></r>", root), "");
  EXPECT_EQ(root.name, "r");
  // ASSERT rather than EXPECT, so that a wrong count ends the test before the indexing below reads
  // past the vector.
  ASSERT_EQ(root.attributes.size(), 2u);
  EXPECT_EQ(root.attributes[0].second, "x&y");
  EXPECT_EQ(root.attributes[1].second, "\xf0\x90\x80\x80");
}

TEST(XmlCheck, SaysWhereADocumentIsNotWellFormed) {
  // Lines and columns count from 1. A construct cut off by the end of input is placed one past the
  // last character: <a><!-- open has 12 characters, so its fault is at column 13. An unclosed
  // element is placed at its start tag instead, which is column 1 for <a>.
  const struct {
    // A std::string, not a char pointer, because the UTF-16 row holds zero bytes and gives its
    // length of 10; a pointer would lose what follows the first zero.
    std::string text;
    const char* fault;
  } cases[] = {
      {"", "line 1, column 1: the document has no root element"},
      {"  \n <!-- only a comment -->", "line 2, column 25: the document has no root element"},
      {"text", "line 1, column 1: text before the root element"},
      {"<a>", "line 1, column 1: the element <a> is not closed before the end of the document"},
      {"<a>\n  <b>\n</a>",
       "line 3, column 1: the end tag </a> does not match the start tag <b> of line 2"},
      {"<a></a><b/>", "line 1, column 8: a second root element"},
      {"<a/>x", "line 1, column 5: text after the root element"},
      {"<a x='1' x='2'/>", "line 1, column 10: the attribute x appears twice"},
      {"<a x=1/>", "line 1, column 6: expected a quoted attribute value"},
      {"<a x='<'/>", "line 1, column 7: '<' is not allowed in an attribute value"},
      {"<a x='1'y='2'/>", "line 1, column 9: expected a space, '>' or '/>' in the start tag <a>"},
      {"<a>&nbsp;</a>", "line 1, column 4: unknown entity &nbsp;"},
      {"<a>fish & chips</a>",
       "line 1, column 10: '&' must begin a reference (write &amp; for '&')"},
      {"<a>&#0;</a>", "line 1, column 4: the character reference &#0; is not an XML character"},
      {"<a>&#xZ;</a>", "line 1, column 7: a character reference must be &#digits; or &#xhex;"},
      {"<a>]]></a>", "line 1, column 4: ']]>' is not allowed in text"},
      {"<a><!-- a -- b --></a>", "line 1, column 11: '--' is not allowed inside a comment"},
      {"<a><!-- open", "line 1, column 13: the comment is not closed with -->"},
      {"<a><![CDATA[x</a>", "line 1, column 18: the CDATA section is not closed with ]]>"},
      {"<a><!ELEMENT a></a>",
       "line 1, column 4: '<!' that begins neither a comment nor a CDATA section"},
      {"<!DOCTYPE a><a/>",
       "line 1, column 1: a document type declaration (<!DOCTYPE) is not supported"},
      {"<a/><?xml version='1.0'?>",
       "line 1, column 5: the XML declaration is allowed only at the very beginning"},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
       "line 1, column 30: the declared encoding is not UTF-8; the manifest must be UTF-8"},
      {"<?xml encoding='UTF-8' version='1.0'?><a/>",
       "line 1, column 24: unexpected field 'version' in the XML declaration"},
      {"<?xml encoding='UTF-8'?><a/>", "line 1, column 23: the XML declaration has no version"},
      {"<?xml standalone='no'?><a/>", "line 1, column 22: the XML declaration has no version"},
      {"<?xml version='2.0'?><a/>",
       "line 1, column 15: the XML version must be 1.0 or another 1.x"},
      {"<?xml version='1.'?><a/>", "line 1, column 15: the XML version must be 1.0 or another 1.x"},
      {"<?xml version='1.0a'?><a/>",
       "line 1, column 15: the XML version must be 1.0 or another 1.x"},
      {"<?xml version='1&#46;0'?><a/>",
       "line 1, column 15: the XML version must be 1.0 or another 1.x"},
      {"<?xml version='1.0' standalone=\"YES\"?><a/>",
       "line 1, column 32: standalone must be yes or no"},
      {"<?xml version='1.0' standalone='no' encoding='UTF-8'?><a/>",
       "line 1, column 37: unexpected field 'encoding' in the XML declaration"},
      {"<a>caf\xe9</a>", "line 1, column 7: the text is not valid UTF-8"},
      {"<a>\x01</a>", "line 1, column 4: the character U+0001 is not allowed in XML"},
      {"<a>\xed\xa0\x80</a>", "line 1, column 4: the text is not valid UTF-8"},
      {std::string("\xFF\xFE<\0a\0/\0>\0", 10),
       "line 1, column 1: the text is UTF-16; the manifest must be UTF-8"},
      {"<1a/>", "line 1, column 2: expected an element name after '<'"},
      {"<a></b >", "line 1, column 4: the end tag </b> does not match the start tag <a> of line 1"},
  };
  for (const auto& c : cases) {
    XmlElement root;
    EXPECT_EQ(xmlFault(c.text, root), c.fault) << c.text;
  }
}

TEST(XmlCheck, DeepNestingIsChecked) {
  // Holds 100000 elements open at once. A parser that spent a call frame on each level would risk
  // running out of stack here, so the open elements have to be tracked in another way.
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "<a>";
  for (int i = 0; i < 100000; ++i) text += "</a>";
  XmlElement root;
  EXPECT_EQ(xmlFault(text, root), "");
}

TEST(ApplicationManifest, TheRootMustBeAnAssemblyOfVersionOne) {
  // The namespace counts, not the spelling of the tag: asmv1:assembly passes because its prefix is
  // bound to the asm.v1 name, while a plain <assembly> without xmlns, or with asm.v3, is refused.
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {kAssembly + "</assembly>", ""},
      {"<asmv1:assembly xmlns:asmv1=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion='1.0'/>",
       ""},
      {"<assembly manifestVersion='1.0'/>",
       "not an application manifest: the <assembly> element must be in the namespace "
       "urn:schemas-microsoft-com:asm.v1"},
      {"<assembly xmlns='urn:schemas-microsoft-com:asm.v3' manifestVersion='1.0'/>",
       "not an application manifest: the <assembly> element must be in the namespace "
       "urn:schemas-microsoft-com:asm.v1"},
      {"<assembly xmlns='urn:schemas-microsoft-com:asm.v1'/>",
       "not an application manifest: the <assembly> element must have manifestVersion=\"1.0\""},
      {"<html/>", "not an application manifest: the root element must be <assembly>, not <html>"},
      {kAssembly,
       "not well-formed XML: line 1, column 1: the element <assembly> is not closed "
       "before the end of the document"},
  };
  for (const auto& c : cases) EXPECT_EQ(applicationManifestFault(c.text), c.fault) << c.text;
}

}  // namespace
}  // namespace twpack
