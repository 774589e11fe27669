#pragma once
// The search for converters, as the window and displayctl run it: the first probe, ten
// rounds of a 30 ms pause and event processing, so that answers to it are merged before
// the second probe leaves, then the second probe. Answers keep arriving afterwards for
// as long as the endpoint is open; the search has no end of its own.
#include <functional>
#include <string>

#include "admin/core/discovery/discovery_endpoint.h"

namespace admin::discovery {

inline constexpr int kSearchPauseRounds = 10;
inline constexpr int kSearchPauseRoundMs = 30;
// After a configuration datagram, the search that shows the converter's new values.
inline constexpr int kResearchDelayMs = 3000;

// `processEvents` handles what has come meanwhile (a window's event loop, or the endpoint
// read directly). False, with the system's text, when a probe cannot be sent.
bool SearchConverters(DiscoveryEndpoint& endpoint, const std::function<void()>& processEvents, std::string& error);

}  // namespace admin::discovery
