#pragma once
// settings.ini files whose reading depends on the rules of the Windows profile functions:
// a section that appears twice is read from its first copy, and CR LF, LF and a lone CR
// each end a line. Each case names the value the Windows functions give; our reader is
// held to the same values, and the Windows test reads the same files through the
// system's own functions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProfileReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> text;  // none: the key is absent
  int32_t number;                   // the integer read with the default kProfileCaseDefault
  bool sectionHasKeys;
};

inline constexpr int32_t kProfileCaseDefault = -12345;

inline std::vector<ProfileReadCase> ProfileReadCases() {
  const std::string twice =
      "[VORLANCD0]\r\nfNum=1\r\n[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=7\r\nfComBaudRate=19200\r\n";
  return {
      {"KeyOnlyInTheSecondCopy", twice, "VORLANCD0", "fComBaudRate", std::nullopt, kProfileCaseDefault, true},
      {"KeyInBothCopies", twice, "VORLANCD0", "fNum", "1", 1, true},
      {"OtherSectionBetweenTheCopies", twice, "GLOBALP", "ActivSeen", "1", 1, true},
      {"SecondCopyInOtherCase", "[VORLANCD0]\r\nfNum=1\r\n[vorlancd0]\r\nfType=3\r\n", "VORLANCD0", "fType",
       std::nullopt, kProfileCaseDefault, true},
      {"FirstCopyWithoutKeys", "[VORLANCD0]\r\n; none yet\r\n[VORLANCD0]\r\nfNum=2\r\n", "VORLANCD0", "fNum",
       std::nullopt, kProfileCaseDefault, false},
      {"LoneCrLineEnds", "[VORLANCD0]\rfNum=1\rfComBaudRate=9600\r", "VORLANCD0", "fComBaudRate", "9600", 9600, true},
      {"LoneCrFirstKey", "[VORLANCD0]\rfNum=1\rfComBaudRate=9600\r", "VORLANCD0", "fNum", "1", 1, true},
      {"LoneCrInsideCrLf", "[VORLANCD0]\r\nfNum=1\rfComBaudRate=9600\r\nfTCPPort=1\r\n", "VORLANCD0", "fComBaudRate",
       "9600", 9600, true},
      {"KeyBeforeALoneCr", "[VORLANCD0]\r\nfNum=1\rfComBaudRate=9600\r\n", "VORLANCD0", "fNum", "1", 1, true},
      {"LineFeedLineEnds", "[VORLANCD0]\nfNum=3\nfHost=10.0.0.2\n", "VORLANCD0", "fHost", "10.0.0.2",
       10, true},
      {"CrBeforeCrLf", "[VORLANCD0]\r\r\nfNum=4\r\r\n", "VORLANCD0", "fNum", "4", 4, true},
      {"HeaderEndedByLoneCrWithoutLastLineEnd", "[GLOBALP]\rPN1=abc", "GLOBALP", "PN1", "abc", 0, true},
      {"LfThenLoneCr", "[GLOBALP]\n\rSONTOP=1\n", "GLOBALP", "SONTOP", "1", 1, true},
  };
}

}  // namespace testing_support
