#include "platform/save_location.h"

namespace platform {

// Windows grants the right to save by access lists, not by one group a user could join;
// the system's reason says what there is to say.
SaveLocation InspectSaveLocation(const std::string& path) { return {path, false, {}}; }

}  // namespace platform
