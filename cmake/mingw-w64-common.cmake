# What both MinGW-w64 toolchain files share; they set VORLAN_MINGW_TRIPLE, the processor and
# VORLAN_WIDL_LIBS first. The -posix compilers bring std::thread and friends; -static leaves
# only system DLLs to import.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VORLAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORLAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORLAN_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VORLAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# The IDL files the type library imports (the same for both targets, from Wine's development files).
set(VORLAN_WIDL_INCLUDE /usr/include/wine/wine/windows)
