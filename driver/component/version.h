#pragma once

namespace driver::component {
// The driver's version, as the tool's status bar and the component's property show it.
inline constexpr char kVersionText[] = "1.0.1 (20.11.2017)";
}  // namespace driver::component
