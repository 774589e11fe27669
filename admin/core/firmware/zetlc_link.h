#pragma once
// ZetlcLink: the tool's only way to the link library zetlc. One object holds at most
// one link, a serial port or a TCP connection to a converter; byte strings in, the
// library's results handed back unchanged.
#include <cstdint>
#include <string>

#include "admin/core/firmware/upload_link.h"

namespace admin::firmware {

class ZetlcLink final : public UploadLink {
 public:
  ZetlcLink() = default;
  ~ZetlcLink() override;
  ZetlcLink(const ZetlcLink&) = delete;
  ZetlcLink& operator=(const ZetlcLink&) = delete;

  // Close any link, make a new link object and open it; the library's result.
  int32_t OpenComPort(const std::string& pName) override;
  int32_t OpenLanPort(const std::string& pName, int32_t pPort) override;
  void ClosePort() override;
  int32_t WriteString(const std::string& pStr, int32_t& pResWrite) override;
  // pStr ends up holding exactly the bytes the library reported, also on a failure.
  int32_t ReadString(std::string& pStr, int32_t pMax, int32_t& resRead) override;
  int32_t setBitRate(int32_t pParam) override;
  int32_t setParity(int32_t pParam) override;

  bool HasLink() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace admin::firmware
