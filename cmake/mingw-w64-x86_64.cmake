# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model, GCC 12).
# Libraries built for Windows by scripts/build-windows-deps.sh live under
# GRABLET_WIN_PREFIX; nothing from the build machine's own library directories is used.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GRABLET_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GRABLET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRABLET_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GRABLET_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(GRABLET_WIN_PREFIX "" CACHE PATH "Install prefix of the Windows builds of libjpeg-turbo and GoogleTest")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GRABLET_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${GRABLET_MINGW_TRIPLE} ${GRABLET_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The .exe files carry the GCC runtime, libstdc++ and winpthreads inside, so they run on a
# bare Windows (and under Wine) without DLLs next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
