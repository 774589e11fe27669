// displayctl discover: searches the local network segment for Ethernet-to-serial converters
// and prints what they report. It broadcasts: run it only on a network where that is wanted.
#include <cstdint>
#include <optional>

#include "cli/command.h"
#include "cli/converter_search.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/translate.h"

namespace cli {
namespace {

int RunDiscover(const std::vector<std::string>& args) {
  OptionParser parser;
  std::optional<std::int64_t> waitMs;
  AddWaitOption(parser, waitMs);
  parser.MostWords(0);
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError("discover: " + error);
  ConverterSearch search;
  if (!search.Open(error) || !search.Search(WaitMs(waitMs), error)) return Fail(error);
  if (search.List().Rows().empty()) {
    Tell(Tr("no converter answered"));
    return kExitOk;
  }
  PrintDeviceTable(search.List().Rows());
  return kExitOk;
}

const CommandRegistrar registrar({
    "discover",
    std::string("discover [--wait MS]\t") + Tr("find the network's converters by UDP broadcast to port 1500"),
    RunDiscover,
    std::string("--wait MS\t") + Tr("wait MS milliseconds for answers (default 1000)") + "\n" +
        Tr("Lists each converter once, in the order of the MAC addresses, with its address, mask and serial line "
           "(speed in bit/s; data bits, parity and stop bits)."),
});

}  // namespace
}  // namespace cli
