# Warnings are errors in our own sources only; the JUCE module sources compiled
# into the same targets keep the framework's own settings.
set(KORVALIN_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter
    -Wsign-compare -Wsign-conversion -Wunreachable-code -Wcast-align -Wswitch-enum
    -Wno-ignored-qualifiers -Wredundant-decls -Wshadow
    -Wnon-virtual-dtor -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The set is tuned for GCC, which builds the plug-in that ships: there every
    # warning is an error. Clang builds only the sanitizer and fuzzing test
    # configurations, where its extra warnings stay warnings.
    # GCC's maybe-uninitialized analysis misfires inside JUCE's headers.
    list(APPEND KORVALIN_WARNING_FLAGS -Wno-maybe-uninitialized -Werror)
else()
    list(APPEND KORVALIN_WARNING_FLAGS -Wno-unknown-warning-option)
endif()

function(korvalin_strict_warnings)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.(cpp|cc|cxx)$")
            set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS ${KORVALIN_WARNING_FLAGS})
        endif()
    endforeach()
endfunction()
