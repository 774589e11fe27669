#include "admin/core/firmware/zetlc_link.h"

#include <algorithm>

#include "zetlc/zetlc.h"

namespace admin::firmware {

TZetComLanDLL::~TZetComLanDLL() { ClosePort(); }

int32_t TZetComLanDLL::OpenComPort(const std::string& pName) {
  ClosePort();
  cr1(&hPointerDll);
  return ocp1(hPointerDll, pName.c_str());
}

int32_t TZetComLanDLL::OpenLanPort(const std::string& pName, int32_t pPort) {
  ClosePort();
  cr1(&hPointerDll);
  return olp1(hPointerDll, pName.c_str(), pPort);
}

void TZetComLanDLL::ClosePort() {
  if (hPointerDll == nullptr) return;
  dl1(&hPointerDll);
  hPointerDll = nullptr;
}

int32_t TZetComLanDLL::WriteString(const std::string& pStr, int32_t& pResWrite) {
  pResWrite = 0;
  return s1(hPointerDll, reinterpret_cast<const uint8_t*>(pStr.data()), static_cast<int32_t>(pStr.size()),
            &pResWrite);
}

int32_t TZetComLanDLL::ReadString(std::string& pStr, int32_t pMax, int32_t& resRead) {
  resRead = 0;
  pStr.resize(static_cast<size_t>(std::max(pMax, 0)));
  const int32_t result = r1(hPointerDll, reinterpret_cast<uint8_t*>(pStr.data()), pMax, &resRead);
  pStr.resize(static_cast<size_t>(std::clamp(resRead, 0, std::max(pMax, 0))));
  return result;
}

int32_t TZetComLanDLL::setBitRate(int32_t pParam) { return sbr1(hPointerDll, pParam); }

int32_t TZetComLanDLL::setParity(int32_t pParam) { return spa1(hPointerDll, pParam); }

}  // namespace admin::firmware
