# Precompiled headers: the Qt, GoogleTest and standard headers that most units include are parsed once per
# target instead of once per unit, which takes a good part off a build from scratch. A compiler cache cannot
# use them (it would compile every unit afresh), so they are off by default when the compiler is launched
# through one. Either way the code means the same: only the order in which the compiler meets the library
# declarations changes, which may move its inlining and register choices, not a computed value.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache|sccache")
    set(vraq_pch_default OFF)
else()
    set(vraq_pch_default ON)
endif()
option(VRAQ_PRECOMPILED_HEADERS "Precompile the common library headers" ${vraq_pch_default})

# The library's units: most draw or lay out controls (Qt's image and geometry types), all use the standard
# containers and strings.
set(VRAQ_PCH_LIBRARY_HEADERS
    <QImage> <QRect>
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory> <numeric> <optional>
    <string> <unordered_map> <utility> <variant> <vector>)
# The test programs' units: the same, with GoogleTest and the file streams the tests read back.
set(VRAQ_PCH_TEST_HEADERS <gtest/gtest.h> ${VRAQ_PCH_LIBRARY_HEADERS} <filesystem> <fstream> <sstream>)

# Through precompiled headers g++ 12 no longer sees that its false warnings on std::string concatenation
# (kin of the -Wrestrict one turned off at the top: array bounds, string overflow and overread) lie in its
# own headers, and reports them in dozens of units, even with <string> alone precompiled. Builds without
# precompiled headers (those of a compiler cache) keep these warnings.
function(vraq_pch_warnings target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                                                 -Wno-stringop-overread)
    endif()
endfunction()

function(vraq_precompile_headers target)
    if(VRAQ_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ARGN})
        vraq_pch_warnings(${target})
    endif()
endfunction()

# `target` uses the precompiled headers of `owner`, whose compile flags it shares (a header built with other
# flags would not be used: CMake's -Winvalid-pch says so).
function(vraq_reuse_precompiled_headers target owner)
    if(VRAQ_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${owner})
        vraq_pch_warnings(${target})
    endif()
endfunction()
