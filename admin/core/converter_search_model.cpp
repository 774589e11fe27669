#include "admin/core/converter_search_model.h"

#include <utility>

#include "admin/core/discovery/converter_search.h"

namespace admin {

namespace {
// Datagrams handled per wake-up; the socket wakes the window again for the rest, so that
// a flood cannot hold the window.
constexpr int kDatagramsPerWakeUp = 256;
}  // namespace

ConverterSearchModel::ConverterSearchModel(ConverterSearchSetup setup, ConverterSearchView& view,
                                           MessageBoxes& boxes, discovery::DiscoveryEndpoint& endpoint,
                                           OneShotTimer& researchTimer)
    : setup_(std::move(setup)), view_(view), boxes_(boxes), endpoint_(endpoint), researchTimer_(researchTimer) {
  fields_.baudRate = kInitialConverterBaudRate;
}

ConverterSearchModel::~ConverterSearchModel() { endpoint_.Close(); }

void ConverterSearchModel::Shown() {
  ownAddresses_.clear();
  ClearResults();
  // The computer's own addresses, IPv4 only; loopback tells the user nothing about the network.
  for (const platform::OwnAddress& own : setup_.ownAddresses()) {
    if (own.loopback || own.address.find(':') != std::string::npos) continue;
    ownAddresses_.push_back(own.address);
  }
  view_.ShowOwnAddresses();
  std::string error;
  if (!endpoint_.Open(error)) {
    // Nothing is sent, and the window closes without a result for the caller.
    boxes_.ShowError(error);
    view_.CloseWithoutResult();
    return;
  }
  Search();
}

void ConverterSearchModel::Hidden() { researchTimer_.Stop(); }

void ConverterSearchModel::Search() {
  std::string error;
  if (!discovery::SearchConverters(endpoint_, [this] { view_.ProcessPendingEvents(); }, error)) boxes_.ShowError(error);
}

void ConverterSearchModel::ClearResults() {
  found_.Clear();
  chosenRow_ = -1;
  fields_.address.clear();
  fields_.mask.clear();
  view_.ShowRows();
  view_.ShowFields();
}

void ConverterSearchModel::DatagramsArrived() {
  bool changed = false;
  for (int i = 0; i < kDatagramsPerWakeUp; ++i) {
    const auto datagram = endpoint_.Receive();
    if (!datagram) break;
    changed = found_.HandleReport(*datagram).has_value() || changed;
  }
  // The fields are not filled from a report, only from a row the user chooses: a report
  // that comes while the user edits (a late answer, another converter's, or the chosen
  // one's with its old values) would otherwise change what the next "Установить" sends.
  if (changed) view_.ShowRows();
}

void ConverterSearchModel::RowChanged(int row) { FillFieldsFromRow(row); }

void ConverterSearchModel::ListClicked() {
  if (chosenRow_ >= 0) FillFieldsFromRow(chosenRow_);
}

void ConverterSearchModel::FillFieldsFromRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= found_.Rows().size()) return;
  const discovery::FoundDevice& device = found_.Rows()[static_cast<std::size_t>(row)];
  if (device.address.empty() || device.mask.empty()) return;
  fields_.address = device.address;
  fields_.mask = device.mask;
  fields_.baudRate = std::to_string(device.BaudRate());
  fields_.framing = discovery::FramingFromLineControl(device.LineControl());
  view_.ShowFields();
}

void ConverterSearchModel::ApplyConverterSettings() {
  const bool chosen = chosenRow_ >= 0 && static_cast<std::size_t>(chosenRow_) < found_.Rows().size();
  const std::string macText = chosen ? found_.Rows()[static_cast<std::size_t>(chosenRow_)].macText : std::string();
  const discovery::ConfigurationOutcome outcome =
      discovery::PrepareConfiguration(chosen ? &macText : nullptr, fields_, setup_.config);
  // What the steps wrote back stays, whatever happened after them.
  view_.ShowFields();
  switch (outcome.result) {
    case discovery::ConfigurationResult::NoRowChosen:
      return;
    case discovery::ConfigurationResult::InvalidAddress:
      boxes_.ShowError(discovery::kInvalidAddressMessage);
      view_.FocusAddress();
      return;
    case discovery::ConfigurationResult::Failed:
      boxes_.ShowError(outcome.error);
      return;
    case discovery::ConfigurationResult::Ready:
      break;
  }
  std::string error;
  if (!endpoint_.Broadcast(outcome.datagram, error)) {
    boxes_.ShowError(error);
    return;
  }
  // One search 3000 ms after the first of several quick settings, not one per setting.
  if (!researchTimer_.IsActive()) researchTimer_.Start(discovery::kResearchDelayMs);
}

void ConverterSearchModel::ResearchTimerFired() {
  researchTimer_.Stop();
  Search();
}

}  // namespace admin
