# The show's sources, entry points left out: each folder is a subsystem, and
# new units join by being added to their folder. Each build then drops the
# other platform's back ends from SHOW_SOURCES.
file(GLOB SHOW_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/scene/*.cpp
  ${CMAKE_SOURCE_DIR}/ogl/*.cpp
  ${CMAKE_SOURCE_DIR}/script/*.cpp
  ${CMAKE_SOURCE_DIR}/effects/*.cpp
  ${CMAKE_SOURCE_DIR}/shell/*.cpp)
list(FILTER SHOW_SOURCES EXCLUDE REGEX ".*/shell/main_[a-z]+\\.cpp$")
# The fixed-function layer's units (glff/internal.h says how they meet).
file(GLOB GLFF_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/glff/*.cpp)
# The Windows back ends, which the other builds leave out: *_win32.cpp (in
# platform/, the tools and the tests) and the Windows Imaging Component's
# *_wic.cpp.
set(SHOW_WINDOWS_SOURCES ".*/[a-z0-9_]+_(win32|wic)\\.cpp$")
