// platform/xml: what it writes a real parser reads back, escaped; what is not well formed is
// refused with where and why; declared entities are refused.
#include <gtest/gtest.h>

#include "platform/xml.h"

namespace {

using platform::xml::Element;

TEST(Xml, WhatIsWrittenReadsBackWithEveryValueEscaped) {
  Element root("Root");
  // A parser turns a literal line break or tab inside an attribute into a space, so the value only
  // survives if the writer emits them as character references.
  root.Set("Quote", "a \"b\" & <c> 'd'\nline\ttab");
  // Add returns a reference to the stored element, which is filled in before the next Add to the
  // same parent.
  Element& child = root.Add(Element("Item"));
  child.Set("Value", "Итого: 1\u00A0234,50");
  child.text = "x < y & z > w \"q\"";
  root.Add(Element("Empty"));
  const std::string written = platform::xml::Write(root);
  EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << written;
  EXPECT_NE(written.find("<Empty/>"), std::string::npos) << written;
  Element read;
  platform::xml::ParseError fault;
  ASSERT_TRUE(platform::xml::Parse(written, read, fault)) << fault.reason;
  EXPECT_EQ(read.name, "Root");
  ASSERT_NE(read.Attribute("Quote"), nullptr);
  EXPECT_EQ(*read.Attribute("Quote"), "a \"b\" & <c> 'd'\nline\ttab");
  ASSERT_EQ(read.children.size(), 2u);
  EXPECT_EQ(*read.children[0].Attribute("Value"), "Итого: 1\u00A0234,50");
  EXPECT_EQ(read.children[0].text, "x < y & z > w \"q\"");
  EXPECT_EQ(read.Attribute("Missing"), nullptr);
}

TEST(Xml, RefusesWhatIsNotWellFormedWithWhereAndWhy) {
  // In order: no root, an unclosed element, a wrong end tag, a repeated attribute, two roots, and
  // text without an element.
  const char* bad[] = {"", "<a>", "<a></b>", "<a x=\"1\" x=\"2\"/>", "<a/><b/>", "text"};
  for (const char* document : bad) {
    Element root("untouched");
    platform::xml::ParseError fault;
    EXPECT_FALSE(platform::xml::Parse(document, root, fault)) << document;
    EXPECT_FALSE(fault.reason.empty()) << document;
    // A failed parse must leave the caller's element as it was.
    EXPECT_EQ(root.name, "untouched");
  }
  platform::xml::ParseError fault;
  Element root;
  ASSERT_FALSE(platform::xml::Parse("<a>\n  <b></c>\n</a>", root, fault));
  EXPECT_EQ(fault.line, 2u);
  // Lines and columns count from 1: in "  <b></c>" the second "<" is column 6, the slash 7 and the
  // "c" 8.
  EXPECT_EQ(fault.column, 8u);  // at the name that does not match
}

TEST(Xml, RefusesDeclaredEntities) {
  Element root;
  platform::xml::ParseError fault;
  // Expanded, y would be four times the ten characters of x, 40 in all; further levels would
  // multiply that again.
  EXPECT_FALSE(platform::xml::Parse(
      "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a>&y;</a>", root, fault));
  EXPECT_FALSE(fault.reason.empty());
}

}  // namespace
