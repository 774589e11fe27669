#include "admin/core/discovery/converter_search.h"

#include <chrono>
#include <thread>

#include "admin/core/discovery/datagrams.h"

namespace admin::discovery {

bool SearchConverters(DiscoveryEndpoint& endpoint, const std::function<void()>& processEvents, std::string& error) {
  if (!endpoint.Broadcast(kFirstProbe, error)) return false;
  for (int round = 0; round < kSearchPauseRounds; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kSearchPauseRoundMs));
    if (processEvents) processEvents();
  }
  return endpoint.Broadcast(kSecondProbe, error);
}

}  // namespace admin::discovery
