// The registry store (a ".reg" text file that any host reads to find the component), as
// read, edited and written again. Checks: whatever reads as a store prints as text that
// reads back to the same store, and edits keep that true.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/com/registry_tree.h"

namespace {

void CheckRoundTrip(const com::RegistryTree& tree) {
  const std::string printed = tree.Print();
  com::RegistryTree again;
  std::string error;
  FUZZ_CHECK(com::RegistryTree::Parse(printed, again, error));
  FUZZ_CHECK(again.Print() == printed);
  FUZZ_CHECK(again.Keys() == tree.Keys());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string key = in.ConsumeRandomLengthString(40);
  const std::string name = in.ConsumeRandomLengthString(16);
  const std::string value = in.ConsumeRandomLengthString(40);
  const int edit = in.ConsumeIntegralInRange<int>(0, 2);
  com::RegistryTree tree;
  std::string error;
  if (!com::RegistryTree::Parse(in.ConsumeRemainingBytesAsString(), tree, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  CheckRoundTrip(tree);
  switch (edit) {
    case 0:
      if (tree.SetString(key, name, value)) FUZZ_CHECK(tree.GetString(key, name) == value);
      break;
    case 1:
      tree.DeleteTree(key);
      FUZZ_CHECK(!tree.HasKey(key));
      break;
    default:
      (void)tree.GetString(key, name);
      break;
  }
  CheckRoundTrip(tree);
  return 0;
}
