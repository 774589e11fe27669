// Lines of a hand-edited store that end in "\": only typed values go on over the next
// line, and what was read prints as text that reads back the same.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/registry_tree.h"

namespace {

using com::RegistryTree;

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

TEST(RegistryTreeContinuation, AValueEndingTheFileInABackslashReadsBackTheSame) {
  for (const char* ending : {"", "\r\n", "\r\n\r\n"}) {
    RegistryTree tree;
    std::string error;
    ASSERT_TRUE(RegistryTree::Parse(kHeader + "[HKEY_CLASSES_ROOT\\a]\r\n\"v\"=hex:41,42,\\" + ending, tree, error))
        << error;
    // A later save puts another key after it; the value must not change on the next read.
    ASSERT_TRUE(tree.SetString("b", "", "after"));
    const std::string printed = tree.Print();
    RegistryTree again;
    ASSERT_TRUE(RegistryTree::Parse(printed, again, error)) << error;
    EXPECT_EQ(again.Print(), printed) << "ending " << testing::PrintToString(ending);
    EXPECT_NE(printed.find("\"v\"=hex:41,42,\n"), std::string::npos) << printed;
  }
}

TEST(RegistryTreeContinuation, ACommentEndingInABackslashLeavesTheNextKeyAlone) {
  RegistryTree tree;
  std::string error;
  ASSERT_TRUE(RegistryTree::Parse(kHeader + "; the module lies in C:\\VorlanCD\\\r\n"
                                            "[HKEY_CLASSES_ROOT\\AddIn.VorlanDCComSrv]\r\n"
                                            "@=\"VorlanDCComSrv Class\"\r\n"
                                            "\"Data\"=hex:01,\\\r\n  02\r\n",
                                  tree, error))
      << error;
  EXPECT_EQ(tree.GetString("AddIn.VorlanDCComSrv", ""), "VorlanDCComSrv Class");
  EXPECT_NE(tree.Print().find("\"Data\"=hex:01,02\n"), std::string::npos) << tree.Print();
}

}  // namespace
