# Warnings are errors in our own sources only; the JUCE module sources compiled
# into the same targets keep the framework's own settings.
set(KORVALIN_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter
    -Wsign-compare -Wsign-conversion -Wunreachable-code -Wcast-align -Wswitch-enum
    -Wno-ignored-qualifiers -Wredundant-decls -Wshadow
    -Wnon-virtual-dtor -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant
    -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's maybe-uninitialized analysis misfires inside JUCE's headers.
    list(APPEND KORVALIN_WARNING_FLAGS -Wno-maybe-uninitialized)
endif()

function(korvalin_strict_warnings)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.(cpp|cc|cxx)$")
            set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS ${KORVALIN_WARNING_FLAGS})
        endif()
    endforeach()
endfunction()
