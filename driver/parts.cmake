# The driver's parts, from the bottom up, each with the parts it may use: only parts below it,
# so there is no circle. driver/CMakeLists.txt adds them in this order, and the test
# DriverParts (tests/driver/part_includes.cmake) fails when a file of a part includes a header
# of a part it may not use. docs/architecture.md draws the same.
set(VORLAN_DRIVER_PARTS link core component native_api exports com_component native_component equipment)
set(VORLAN_DRIVER_USES_link "")
set(VORLAN_DRIVER_USES_core link)
set(VORLAN_DRIVER_USES_component core link)
set(VORLAN_DRIVER_USES_native_api component core link)
set(VORLAN_DRIVER_USES_exports component core link)
set(VORLAN_DRIVER_USES_com_component component core link)
set(VORLAN_DRIVER_USES_native_component native_api component core link)
set(VORLAN_DRIVER_USES_equipment native_api component core link)
