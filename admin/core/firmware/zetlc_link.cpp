#include "admin/core/firmware/zetlc_link.h"

#include <algorithm>

#include "zetlc/zetlc.h"

namespace admin::firmware {

ZetlcLink::~ZetlcLink() { ClosePort(); }

int32_t ZetlcLink::OpenComPort(const std::string& pName) {
  ClosePort();
  cr1(&handle_);
  return ocp1(handle_, pName.c_str());
}

int32_t ZetlcLink::OpenLanPort(const std::string& pName, int32_t pPort) {
  ClosePort();
  cr1(&handle_);
  return olp1(handle_, pName.c_str(), pPort);
}

void ZetlcLink::ClosePort() {
  if (handle_ == nullptr) return;
  dl1(&handle_);
  handle_ = nullptr;
}

int32_t ZetlcLink::WriteString(const std::string& pStr, int32_t& pResWrite) {
  pResWrite = 0;
  return s1(handle_, reinterpret_cast<const uint8_t*>(pStr.data()), static_cast<int32_t>(pStr.size()),
            &pResWrite);
}

int32_t ZetlcLink::ReadString(std::string& pStr, int32_t pMax, int32_t& resRead) {
  resRead = 0;
  pStr.resize(static_cast<size_t>(std::max(pMax, 0)));
  const int32_t result = r1(handle_, reinterpret_cast<uint8_t*>(pStr.data()), pMax, &resRead);
  pStr.resize(static_cast<size_t>(std::clamp(resRead, 0, std::max(pMax, 0))));
  return result;
}

int32_t ZetlcLink::setBitRate(int32_t pParam) { return sbr1(handle_, pParam); }

int32_t ZetlcLink::setParity(int32_t pParam) { return spa1(handle_, pParam); }

}  // namespace admin::firmware
