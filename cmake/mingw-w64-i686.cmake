# Cross-compiling the Windows parts for 32-bit Windows with MinGW-w64 (Debian's toolchain).
set(VORLAN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The standard type library the type library refers to, from 32-bit Wine.
set(VORLAN_WIDL_LIBS /usr/lib/i386-linux-gnu/wine/i386-windows)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
