# Cross build for 64-bit Windows with Debian's mingw-w64 compilers.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The -posix compilers (g++-mingw-w64-x86-64-posix): GCC 12 with the -win32
# thread model has no std::thread or std::mutex.
#
# Without Qt (-DRUBRICA_GUI=OFF, the back-end tests) the programs are linked
# statically, so a built .exe runs alone under Wine. With a Qt for Windows
# (-DRUBRICA_WIN_QT=/folder/of/that/Qt, as scripts/build-windows.sh builds
# it) they share the C++ runtime DLLs with Qt's: libstdc++-6, libgcc_s_seh-1
# and libwinpthread-1 go beside the program.
# -DMINGW_PREFIX=i686-w64-mingw32 picks the 32-bit tools.
set(CMAKE_SYSTEM_NAME Windows)

if(NOT DEFINED MINGW_PREFIX)
  set(MINGW_PREFIX x86_64-w64-mingw32)
endif()
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${MINGW_PREFIX})
find_program(RUBRICA_MINGW_CXX NAMES ${MINGW_PREFIX}-g++-posix ${MINGW_PREFIX}-g++)
find_program(RUBRICA_MINGW_CC NAMES ${MINGW_PREFIX}-gcc-posix ${MINGW_PREFIX}-gcc)
set(CMAKE_C_COMPILER ${RUBRICA_MINGW_CC})
set(CMAKE_CXX_COMPILER ${RUBRICA_MINGW_CXX})
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)

# The mingw tree, and the Qt for Windows when one is given: it lives outside
# that tree, so it has to be a search root of its own.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RUBRICA_WIN_QT)
if(RUBRICA_WIN_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${RUBRICA_WIN_QT})
  list(APPEND CMAKE_PREFIX_PATH ${RUBRICA_WIN_QT})
  # Qt's own build tools (moc, rcc, uic) are those of the host's Qt.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT RUBRICA_WIN_QT)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()

# Lets ctest run the built tests here through Wine. Debian's wine64 package
# puts its loader in /usr/lib/wine; the `wine` package adds a wrapper on PATH.
find_program(RUBRICA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(RUBRICA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RUBRICA_WINE})
endif()
