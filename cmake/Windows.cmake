# The Windows x64 build of the plug-in, cross-compiled with MinGW-w64 (see
# cmake/mingw-w64-x86_64.cmake and scripts/build-windows.sh): the system image
# libraries Debian's JUCE expects, a self-contained DLL with its version block,
# and the host checks that run the module under Wine.
set(KORVALIN_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")

# --- Image and compression libraries ------------------------------------------
# Debian's JUCE leaves zlib, libpng and libjpeg to the system. zlib comes from
# libz-mingw-w64-dev; libpng and libjpeg are built by scripts/build-windows-deps.sh.
set(KORVALIN_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH
    "Static MinGW libpng and libjpeg made by scripts/build-windows-deps.sh")
find_library(KORVALIN_MINGW_ZLIB NAMES libz.a REQUIRED)
foreach(library libpng16.a libjpeg.a)
    if(NOT EXISTS "${KORVALIN_WINDOWS_DEPS}/lib/${library}")
        message(FATAL_ERROR "${KORVALIN_WINDOWS_DEPS}/lib/${library} is missing: "
            "run scripts/build-windows-deps.sh ${CMAKE_BINARY_DIR}")
    endif()
endforeach()

add_library(korvalin_windows_image_libs INTERFACE)
target_include_directories(korvalin_windows_image_libs SYSTEM INTERFACE "${KORVALIN_WINDOWS_DEPS}/include")
# Full paths: the MinGW sysroot also has libz.dll.a, which -lz would prefer.
target_link_libraries(korvalin_windows_image_libs INTERFACE
    "${KORVALIN_WINDOWS_DEPS}/lib/libpng16.a"
    "${KORVALIN_WINDOWS_DEPS}/lib/libjpeg.a"
    "${KORVALIN_MINGW_ZLIB}")
target_link_libraries(Korvalin PUBLIC korvalin_windows_image_libs)

# --- The module ---------------------------------------------------------------
# Hosts load the DLL on machines without MinGW, so the C++ runtime, libgcc and
# winpthread are linked in.
target_link_options(Korvalin_VST3 PRIVATE -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

# Version block, from the plug-in's own name, maker and version. Compiled on its
# own: windres's preprocessor cannot take the plug-in's quoted definitions.
enable_language(RC)
get_target_property(KORVALIN_RC_COMPANY Korvalin JUCE_COMPANY_NAME)
get_target_property(KORVALIN_RC_PRODUCT Korvalin JUCE_PRODUCT_NAME)
get_target_property(KORVALIN_RC_VERSION Korvalin JUCE_VERSION)
string(REPLACE "." ";" version_numbers "${KORVALIN_RC_VERSION}")
list(LENGTH version_numbers version_number_count)
while(version_number_count LESS 4)
    list(APPEND version_numbers 0)
    list(LENGTH version_numbers version_number_count)
endwhile()
list(JOIN version_numbers "," KORVALIN_RC_VERSION_NUMBERS)
configure_file("${KORVALIN_ROOT}/resources/windows/Korvalin.rc.in"
    "${CMAKE_BINARY_DIR}/windows/Korvalin.rc" @ONLY)
add_library(Korvalin_VersionInfo OBJECT "${CMAKE_BINARY_DIR}/windows/Korvalin.rc")
target_sources(Korvalin_VST3 PRIVATE $<TARGET_OBJECTS:Korvalin_VersionInfo>)

# --- Host checks under Wine ---------------------------------------------------
if(KORVALIN_BUILD_TESTS)
    enable_testing()

    # ctest runs every Windows test program through Wine, in a prefix of this build.
    # The absolute build paths the tests are given (the bundle) start from the
    # current drive, Wine's Z:, which maps the Linux root.
    set(KORVALIN_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
    set(CMAKE_CROSSCOMPILING_EMULATOR "${KORVALIN_ROOT}/tests/windows/wine-run.sh;${KORVALIN_WINEPREFIX}")

    # GoogleTest from Debian's source package, compiled for Windows.
    add_subdirectory(/usr/src/googletest/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
    endif()
    find_package(Threads REQUIRED)
    include(GoogleTest)
    # List the tests when ctest runs, so building needs no Wine.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

    add_subdirectory("${KORVALIN_ROOT}/tests/host" "${CMAKE_BINARY_DIR}/tests/host")
    target_sources(korvalin_host_test PRIVATE "${KORVALIN_ROOT}/tests/windows/VersionBlockTests.cpp")
    korvalin_strict_warnings("${KORVALIN_ROOT}/tests/windows/VersionBlockTests.cpp")
    target_link_libraries(korvalin_host_test PRIVATE korvalin_windows_image_libs version)
    target_link_options(korvalin_host_test PRIVATE -static)

    add_subdirectory("${KORVALIN_ROOT}/tests/vst3host" "${CMAKE_BINARY_DIR}/tests/vst3host")

    # The editor drawn offscreen under Wine: the Linux picture, style and text size tests,
    # linked with the plug-in's shared-code library and the JUCE it already holds.
    set(KORVALIN_WINDOWS_EDITOR_TEST_SOURCES
        "${KORVALIN_ROOT}/tests/TestMain.cpp"
        "${KORVALIN_ROOT}/tests/editor/EditorPictureTests.cpp"
        "${KORVALIN_ROOT}/tests/editor/EditorStyleTest.cpp"
        "${KORVALIN_ROOT}/tests/editor/TextSizeTests.cpp")
    add_executable(korvalin_windows_editor_tests ${KORVALIN_WINDOWS_EDITOR_TEST_SOURCES})
    target_include_directories(korvalin_windows_editor_tests PRIVATE
        "${KORVALIN_ROOT}/tests"
        $<TARGET_PROPERTY:Korvalin,INCLUDE_DIRECTORIES>)
    target_compile_definitions(korvalin_windows_editor_tests PRIVATE
        $<TARGET_PROPERTY:Korvalin,COMPILE_DEFINITIONS>
        KORVALIN_TEST_ARTEFACTS_DIR="${CMAKE_BINARY_DIR}/artefacts")
    target_link_libraries(korvalin_windows_editor_tests PRIVATE Korvalin GTest::gtest Threads::Threads)
    target_link_options(korvalin_windows_editor_tests PRIVATE -static)
    korvalin_strict_warnings(${KORVALIN_WINDOWS_EDITOR_TEST_SOURCES})
    gtest_discover_tests(korvalin_windows_editor_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)

    add_test(NAME windows.module_tables
        COMMAND "${KORVALIN_ROOT}/tests/windows/check-module.sh" "$<TARGET_FILE:Korvalin_VST3>")
endif()
