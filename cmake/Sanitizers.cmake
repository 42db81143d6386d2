# Sanitizer configurations share one compiled copy of JUCE per build folder:
# the flags go on everything, so the plug-in code and the modules match.
if(KORVALIN_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g)
    add_link_options(-fsanitize=address,undefined)
elseif(KORVALIN_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
elseif(NOT KORVALIN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KORVALIN_SANITIZE must be empty, 'address' or 'thread'")
endif()
