# Each test program runs as a few processes, each a share of its cases (GoogleTest's own sharding: case i
# of the program goes to shard i mod n), instead of one process per case: starting a program and its Qt
# application costs more than most cases, and listing the cases would run every program at build time.
# A new case or a new file joins its program's shards by itself; a new folder of tests is one program.
#
# Seconds a whole run of each program took (two cores); a program runs as shards of about
# VRAQ_TEST_SHARD_SECONDS each, the longest first, so that the cores stay busy to the end of the run.
# A folder not listed runs as one shard. The figures only balance the run: none of them limits a test.
set(VRAQ_TEST_SECONDS modes=95 app=72 results=22 fit_setup=16 fit=14 input_batch=10 masking=9 workspace=8 formats=6
                      graphics=6 input_classic=5 reduction=3)
set(VRAQ_TEST_SHARD_SECONDS 13)

# A ctest entry per shard of `target`, the program of tests/`folder`: `target` alone for one shard,
# `target`/1 .. `target`/n for more. A failing shard shows its output, which names each failed case.
function(vraq_add_test_shards target folder)
    set(seconds 1)
    foreach(entry ${VRAQ_TEST_SECONDS})
        if(entry MATCHES "^${folder}=([0-9]+)$")
            set(seconds ${CMAKE_MATCH_1})
        endif()
    endforeach()
    math(EXPR shards "(${seconds} + ${VRAQ_TEST_SHARD_SECONDS} - 1) / ${VRAQ_TEST_SHARD_SECONDS}")
    math(EXPR cost "${seconds} / ${shards}")
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        if(shards EQUAL 1)
            set(name ${target})
        else()
            math(EXPR number "${index} + 1")
            set(name ${target}/${number})
        endif()
        add_test(NAME ${name} COMMAND ${target})
        set_tests_properties(${name} PROPERTIES COST ${cost}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()
