# Precompiled headers: the GoogleTest, Qt and standard headers that most test units include are parsed once
# for all the test programs instead of once per unit, which takes a good part off a build from scratch. A
# compiler cache cannot use them (it would compile every unit afresh), so they are off by default when the
# compiler is launched through one. Either way the code means the same: only the order in which the compiler
# meets the library declarations changes.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache|sccache")
    set(vraq_pch_default OFF)
else()
    set(vraq_pch_default ON)
endif()
option(VRAQ_PRECOMPILED_HEADERS "Precompile the common headers of the test programs" ${vraq_pch_default})

# The program's own units are compiled without them. g++ 12 drops the `#pragma GCC diagnostic` lines of a
# precompiled header (its bug 64117, mended in g++ 13), among them those with which libstdc++'s
# <bits/char_traits.h> turns off its false -Warray-bounds, -Wstringop-overflow and -Wstringop-overread on
# std::string: an optimised unit that joins a std::string temporary with texts (std::string("a") + "b")
# then gets the false warning, and turning the three off for such units would turn them off for the
# program's own code too. Read as text, the headers keep their pragmas, and every warning stays on the
# program. (Precompiled, the program's units took about a sixth less CPU.) The tests' own code is compiled
# without optimisation, where nothing of std::string is inlined into it and none of these false warnings
# arises: it keeps the precompiled headers, and every warning.
set(VRAQ_PCH_TEST_HEADERS
    <gtest/gtest.h> <QImage> <QRect>
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional> <map> <memory>
    <numeric> <optional> <sstream> <string> <unordered_map> <utility> <variant> <vector>)

function(vraq_precompile_headers target)
    if(VRAQ_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# `target` uses the precompiled headers of `owner`, whose compile flags it shares (a header built with other
# flags would not be used: CMake's -Winvalid-pch says so).
function(vraq_reuse_precompiled_headers target owner)
    if(VRAQ_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
endfunction()
