#pragma once
// What the firmware upload needs of its link to the display. ZetlcLink is the real
// one; tests put a scripted display behind it.
#include <cstdint>
#include <string>

namespace admin::firmware {

class UploadLink {
 public:
  virtual ~UploadLink() = default;
  virtual int32_t OpenComPort(const std::string& pName) = 0;
  virtual int32_t OpenLanPort(const std::string& pName, int32_t pPort) = 0;
  virtual void ClosePort() = 0;
  virtual int32_t WriteString(const std::string& pStr, int32_t& pResWrite) = 0;
  virtual int32_t ReadString(std::string& pStr, int32_t pMax, int32_t& resRead) = 0;
  virtual int32_t setBitRate(int32_t pParam) = 0;
  virtual int32_t setParity(int32_t pParam) = 0;
};

}  // namespace admin::firmware
