#pragma once
// Whether a DisplayAdmin that edits a settings file runs while displayctl changes it: the
// window keeps its display list in memory, and its next save writes that list over the change.
#include <string>
#include <vector>

namespace cli {

// The warnings to print after `settingsPath` was changed: one per DisplayAdmin known to edit
// that file (the settings.ini beside its program), and one for a DisplayAdmin of this session
// whose program is not known (Windows tells only that one runs). A DisplayAdmin of another
// user whose lock this user may not look at is not known, and nothing is said of it.
std::vector<std::string> RunningDisplayAdminWarnings(const std::string& settingsPath);

}  // namespace cli
