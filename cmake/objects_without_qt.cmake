# Fails when one of the object files OBJECTS (a list) refers to Qt: a symbol of a Qt class, or the version
# tag every unit that meets a Qt header refers to. A program made of such objects alone would load QtCore.
# Run: cmake -DOBJECTS=<objects> -P objects_without_qt.cmake
if(NOT OBJECTS)
    message(FATAL_ERROR "no object file to look at")
endif()
foreach(object ${OBJECTS})
    execute_process(COMMAND nm -uC ${object} OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "nm cannot read ${object}")
    endif()
    string(REGEX MATCHALL "(qt_[A-Za-z_]+|Q[A-Z][A-Za-z]*::[A-Za-z_~]+)" qt "${undefined}")
    if(qt)
        list(REMOVE_DUPLICATES qt)
        message(FATAL_ERROR "${object} refers to Qt: ${qt}")
    endif()
endforeach()
