// The text form of the registry store: what is written reads back the same, keys compare
// as the registry compares them, and a file that is no store is refused rather than
// half-read (a registration would otherwise write the rest of it away).
#include "platform/com/registry_tree.h"

#include <gtest/gtest.h>

namespace {

using com::RegistryTree;

TEST(RegistryTree, PrintsAndReadsBackKeysValuesAndEscapes) {
  RegistryTree tree;
  ASSERT_TRUE(tree.SetString("CLSID\\{X}\\InprocServer32", "", "C:\\dir\\a \"quoted\" name.dll"));
  ASSERT_TRUE(tree.SetString("CLSID\\{X}\\InprocServer32", "ThreadingModel", "both"));
  ASSERT_TRUE(tree.CreateKey("Empty"));
  const std::string text = tree.Print();
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << text;
  EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32]\n"
                      "@=\"C:\\\\dir\\\\a \\\"quoted\\\" name.dll\"\n"
                      "\"ThreadingModel\"=\"both\"\n"),
            std::string::npos)
      << text;

  RegistryTree back;
  std::string error;
  ASSERT_TRUE(RegistryTree::Parse(text, back, error)) << error;
  EXPECT_EQ(back.GetString("clsid\\{x}\\inprocserver32", ""), "C:\\dir\\a \"quoted\" name.dll");
  EXPECT_EQ(back.GetString("CLSID\\{X}\\InprocServer32", "threadingmodel"), "both");
  // Parents exist as keys of their own, as the registry creates them.
  EXPECT_TRUE(back.HasKey("CLSID"));
  EXPECT_TRUE(back.HasKey("CLSID\\{X}"));
  EXPECT_TRUE(back.HasKey("Empty"));
  EXPECT_EQ(back.Print(), text);
}

TEST(RegistryTree, DeletesATreeAndNothingBesideIt) {
  RegistryTree tree;
  tree.SetString("CLSID\\{A}", "", "a");
  tree.SetString("CLSID\\{A}\\Sub\\Deeper", "", "d");
  tree.SetString("CLSID\\{A}-other", "", "sibling whose name starts alike");
  tree.SetString("CLSID\\{A}x", "", "another");
  EXPECT_TRUE(tree.DeleteTree("clsid\\{a}"));
  EXPECT_FALSE(tree.HasKey("CLSID\\{A}"));
  EXPECT_FALSE(tree.HasKey("CLSID\\{A}\\Sub"));
  EXPECT_FALSE(tree.HasKey("CLSID\\{A}\\Sub\\Deeper"));
  EXPECT_TRUE(tree.HasKey("CLSID"));
  EXPECT_EQ(tree.GetString("CLSID\\{A}-other", ""), "sibling whose name starts alike");
  EXPECT_EQ(tree.GetString("CLSID\\{A}x", ""), "another");
  EXPECT_FALSE(tree.DeleteTree("CLSID\\{A}"));
}

TEST(RegistryTree, KeepsValuesOfOtherTypesAsWritten) {
  const std::string text =
      "REGEDIT4\n"
      "; a comment\n"
      "[HKEY_CLASSES_ROOT\\Thing]\r\n"
      "\"Flags\"=dword:00000001\n"
      "\"Blob\"=hex:01,02,\\\n"
      "  03,04\n"
      "@=\"text\"\n";
  RegistryTree tree;
  std::string error;
  ASSERT_TRUE(RegistryTree::Parse(text, tree, error)) << error;
  EXPECT_EQ(tree.GetString("Thing", ""), "text");
  EXPECT_EQ(tree.GetString("Thing", "Flags"), std::nullopt);  // not a string
  const std::string printed = tree.Print();
  EXPECT_NE(printed.find("\"Flags\"=dword:00000001\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\"Blob\"=hex:01,02,03,04\n"), std::string::npos) << printed;
}

TEST(RegistryTree, RefusesTextThatIsNoStore) {
  const char* cases[] = {
      "garbage\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n",
      "Windows Registry Editor Version 5.00\n\n[-HKEY_CLASSES_ROOT\\Thing]\n",
      "Windows Registry Editor Version 5.00\n\n@=\"value before any key\"\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Thing\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\A\\\\B]\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Thing]\n@=\"unterminated\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Thing]\n\"Name\"=what\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Thing]\nno equals sign\n",
  };
  for (const char* text : cases) {
    RegistryTree tree;
    std::string error;
    EXPECT_FALSE(RegistryTree::Parse(text, tree, error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos) << text;
  }
  RegistryTree empty;
  std::string error;
  EXPECT_TRUE(RegistryTree::Parse("", empty, error));
  EXPECT_TRUE(empty.Keys().empty());
}

TEST(RegistryTree, RefusesValuesAStoreLineCannotHold) {
  RegistryTree tree;
  EXPECT_FALSE(tree.SetString("Key", "", "two\nlines"));
  EXPECT_FALSE(tree.SetString("Key", "", std::string("zero\0inside", 11)));
  EXPECT_FALSE(tree.SetString("", "", "no key"));
  EXPECT_FALSE(tree.SetString("Trailing\\", "", "x"));
  EXPECT_TRUE(tree.Keys().empty());
}

}  // namespace
