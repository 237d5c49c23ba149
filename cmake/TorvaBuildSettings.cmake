# What every build of the project shares, the main one and the plain-lane test build:
# the language standard, the default build type, float arithmetic as written, and the
# JUCE tree (JUCE_DIR, else the one scripts/setup.sh unpacks into .cache/juce).
# Set torva_root to the repository's top folder before including this file.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# The engine's output is held bit for bit to the reference engine and across CPUs:
# floats are evaluated as written, so the compiler may neither fuse multiply-adds nor
# reorder arithmetic.
add_compile_options(-ffp-contract=off -fno-fast-math)

set(JUCE_DIR "$ENV{JUCE_DIR}" CACHE PATH "JUCE 8 source tree")
if(NOT JUCE_DIR)
    set(JUCE_DIR "${torva_root}/.cache/juce" CACHE PATH "JUCE 8 source tree" FORCE)
endif()
if(NOT EXISTS "${JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No JUCE tree at ${JUCE_DIR}: run scripts/setup.sh first")
endif()

# The one reader of XML from outside the program (processor/XmlIntake).
find_package(EXPAT REQUIRED)
