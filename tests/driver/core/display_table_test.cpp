// The table's rules, with displays whose devices do not exist: every open fails (answer 1),
// but the entries stay, which is all these rules need.
#include "driver/core/display_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/result_codes.h"

using driver::core::CDisplayTable;
using settings_ini::LinkKind;

namespace {
constexpr const char* kDevA = "/nonexistent/displayA";
constexpr const char* kDevB = "/nonexistent/displayB";

int32_t AddSerial(CDisplayTable& t, const char* dev, const char* number, int32_t model = 0) {
  return t.Add(dev, 4800, model, settings_ini::LinkKind::Serial, number, false);
}
}  // namespace

TEST(DisplayTable, MatchesByNumberOrConnectionNameExactly) {
  CDisplayTable t;
  EXPECT_EQ(AddSerial(t, kDevA, "5"), driver::core::kPortFailed) << "the device is missing";
  ASSERT_NE(t.Find("5"), nullptr) << "the entry stays although its port failed";
  EXPECT_EQ(t.Find(kDevA), t.Find("5"));
  for (const char* miss : {"05", " 5", "5 ", "/NONEXISTENT/DISPLAYA", "", "6"}) EXPECT_EQ(t.Find(miss), nullptr) << miss;
  EXPECT_EQ(t.Find(nullptr), nullptr);
}

TEST(DisplayTable, AddReplacesAsTheRulesSay) {
  {
    SCOPED_TRACE("the same number replaces the entry");
    CDisplayTable t;
    AddSerial(t, kDevA, "5");
    AddSerial(t, kDevB, "5");
    EXPECT_EQ(t.Count(), 1u);
    EXPECT_EQ(t.Find("5")->ConnectionName(), kDevB);
  }
  {
    SCOPED_TRACE("a number that no entry has adds, even for a device already used");
    CDisplayTable t;
    AddSerial(t, kDevA, "5");
    AddSerial(t, kDevA, "6");
    EXPECT_EQ(t.Count(), 2u);
    EXPECT_EQ(t.Find(kDevA)->Number(), "5") << "the lowest slot is found first";
  }
  {
    SCOPED_TRACE("no number removes every entry named like the device, by number or by name");
    CDisplayTable t;
    AddSerial(t, kDevA, "1");
    AddSerial(t, kDevB, kDevA);
    AddSerial(t, kDevB, "2");
    EXPECT_EQ(AddSerial(t, kDevA, nullptr), driver::core::kPortFailed);
    EXPECT_EQ(t.Count(), 2u);
    EXPECT_EQ(t.Find("1"), nullptr);
    ASSERT_NE(t.Find("2"), nullptr);
    EXPECT_EQ(t.Find(kDevA)->Number(), "") << "found by its device name, with an empty number";
    EXPECT_EQ(t.Send(kDevA, "x"), driver::core::kPortFailed) << "found, so not 8";
  }
  {
    SCOPED_TRACE("another model answers 5 after the removal step");
    CDisplayTable t;
    AddSerial(t, kDevA, "5");
    EXPECT_EQ(AddSerial(t, kDevB, "5", 1), driver::core::kUnknownModel);
    EXPECT_EQ(t.Count(), 0u);
  }
}

TEST(DisplayTable, HoldsAHundredDisplays) {
  CDisplayTable t;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(AddSerial(t, kDevA, std::to_string(i).c_str()), driver::core::kPortFailed);
  EXPECT_EQ(t.Count(), 100u);
  EXPECT_EQ(AddSerial(t, kDevA, "100"), driver::core::kTableFull);
  EXPECT_EQ(AddSerial(t, kDevA, "100", 1), driver::core::kTableFull) << "full is told before the model";
  EXPECT_EQ(AddSerial(t, kDevB, "42"), driver::core::kPortFailed) << "a replacement frees its own slot first";
  EXPECT_EQ(t.Find("42")->ConnectionName(), kDevB);
  t.CloseAll();
  EXPECT_EQ(t.Count(), 0u);
}

TEST(DisplayTable, RefusesNamesLongerThanTheFieldBeforeRemovingAnything) {
  const std::string max(253, 'n');
  const std::string tooLong(254, 'n');
  struct Case {
    std::string name, number;
    int32_t result;
    size_t count;
  } cases[] = {
      {"/nonexistent/" + tooLong, "5", driver::core::kPortFailed, 1},
      {kDevB, tooLong, driver::core::kPortFailed, 1},
      {"/nonexistent/" + max.substr(13), "5", driver::core::kPortFailed, 1},  // 253: accepted, replaces
      {kDevB, max, driver::core::kPortFailed, 2},
  };
  for (const auto& c : cases) {
    CDisplayTable t;
    AddSerial(t, kDevA, "5");
    EXPECT_EQ(AddSerial(t, c.name.c_str(), c.number.c_str()), c.result);
    EXPECT_EQ(t.Count(), c.count) << c.name.size() << "/" << c.number.size();
    EXPECT_NE(t.Find("5"), nullptr);
  }
  CDisplayTable t;
  EXPECT_EQ(t.Add(nullptr, 4800, 0, settings_ini::LinkKind::Serial, "5", false), driver::core::kPortFailed);
  EXPECT_EQ(t.Count(), 0u);
}

TEST(DisplayTable, SendAnswers) {
  CDisplayTable t;
  EXPECT_EQ(t.Send("5", "text"), driver::core::kNoSuchDisplay);
  AddSerial(t, kDevA, "5");
  EXPECT_EQ(t.Send("7", "text"), driver::core::kNoSuchDisplay);
  EXPECT_EQ(t.Send(nullptr, "text"), driver::core::kNoSuchDisplay);
  EXPECT_EQ(t.Send("5", nullptr), driver::core::kPortFailed) << "no text: nothing is sent";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Send("5", "text"), driver::core::kPortFailed) << "every text tries again";
}

// Where a reload puts each section of a file, as displayctl check reports it: which later
// section took an earlier one's place (by its number or by the earlier one's device name),
// which get no slot and why, and whose display finally answers each number.
TEST(DisplayTable, PlacesSectionsAsAReloadBuildsTheTable) {
  using driver::core::DisplaySection;
  const auto serial = [](const std::string& number, const std::string& device, int32_t model = 0) {
    DisplaySection s;
    s.number = number;
    s.connectionName = device;
    s.model = model;
    s.connectionValue = 9600;
    return s;
  };
  struct Expected {
    int32_t result;
    bool inTable;
    std::vector<size_t> replaced;
    int32_t receiver;
  };
  struct Case {
    const char* what;
    std::vector<DisplaySection> sections;
    std::vector<Expected> places;
  };
  const std::string tooLong(driver::core::kMaxFieldLength + 1, 'x');
  const Case cases[] = {
      {"two displays", {serial("1", kDevA), serial("2", kDevB)}, {{0, true, {}, 0}, {0, true, {}, 1}}},
      {"the same number: the later one takes its place",
       {serial("1", kDevA), serial("2", kDevB), serial("1", kDevB)},
       {{0, false, {}, 2}, {0, true, {}, 1}, {0, true, {0}, 2}}},
      {"a number equal to an earlier device name", {serial("1", "7"), serial("7", kDevB)}, {{0, false, {}, -1}, {0, true, {0}, 1}}},
      {"an unknown model removes, then gets no slot",
       {serial("1", kDevA), serial("1", kDevB, 3)},
       {{0, false, {}, -1}, {driver::core::kUnknownModel, false, {0}, -1}}},
      {"a name too long removes nothing", {serial("1", kDevA), serial("1", tooLong)}, {{0, true, {}, 0}, {1, false, {}, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<CDisplayTable::SectionPlace> places = CDisplayTable::PlaceSections(c.sections);
    ASSERT_EQ(places.size(), c.places.size()) << c.what;
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].result, c.places[i].result) << c.what << ", section " << i;
      EXPECT_EQ(places[i].inTable, c.places[i].inTable) << c.what << ", section " << i;
      EXPECT_EQ(places[i].replaced, c.places[i].replaced) << c.what << ", section " << i;
      EXPECT_EQ(places[i].receiver, c.places[i].receiver) << c.what << ", section " << i;
    }
  }
}
