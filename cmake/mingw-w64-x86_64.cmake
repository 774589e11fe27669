# Cross-compiling the Windows parts for 64-bit Windows with MinGW-w64 (Debian's toolchain),
# for the 64-bit 1C client, which loads only 64-bit in-process components.
set(VORLAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The standard type library the type library refers to, from 64-bit Wine.
set(VORLAN_WIDL_LIBS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
