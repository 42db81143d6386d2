# Debian's JUCE 7.0.5 with the project's mends to it (patches/juce/*.patch, each
# saying what it mends): at configure time the modules folder is copied into the
# build folder and patched, and Debian's JUCE CMake package is loaded with its
# modules path pointed at that copy. The plug-in, the tests and the Windows build
# all compile JUCE from the copy; Debian's files stay as they are.
get_filename_component(KORVALIN_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/../patches/juce" ABSOLUTE)
file(GLOB KORVALIN_JUCE_PATCHES CONFIGURE_DEPENDS "${KORVALIN_JUCE_PATCHES_DIR}/*.patch")
list(SORT KORVALIN_JUCE_PATCHES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVALIN_JUCE_PATCHES})

# Debian's JUCE package: the cross toolchain names it, a native build finds it.
find_path(KORVALIN_DEBIAN_JUCE_DIR JUCEConfig.cmake
    HINTS "${JUCE_DIR}"
    PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-7.0.5" /usr/lib/cmake/JUCE-7.0.5
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KORVALIN_DEBIAN_JUCE_DIR)
    message(FATAL_ERROR "Debian's JUCE 7.0.5 CMake package is missing: run scripts/setup.sh "
                        "(it installs juce-modules-source).")
endif()

file(READ "${KORVALIN_DEBIAN_JUCE_DIR}/JUCEConfig.cmake" juce_config)
if(NOT juce_config MATCHES "set\\(JUCE_MODULES_DIR \"([^\"]+)\"")
    message(FATAL_ERROR "${KORVALIN_DEBIAN_JUCE_DIR}/JUCEConfig.cmake does not name its modules folder "
                        "the way Debian's JUCE 7.0.5 does: the mends in patches/juce are made for that package.")
endif()
set(KORVALIN_DEBIAN_JUCE_MODULES "${CMAKE_MATCH_1}")

set(KORVALIN_JUCE_COPY "${CMAKE_BINARY_DIR}/juce")
set(KORVALIN_JUCE_MODULES "${KORVALIN_JUCE_COPY}/modules")

# The copy is made again when a patch, a file one of them changes, or Debian's
# package is not what it was made from. Each of those files is also a configure
# dependency, so that after an upgrade of the package a plain build reconfigures
# and copies again by itself rather than compiling the old copy.
set(juce_stamp_text "${KORVALIN_DEBIAN_JUCE_MODULES}\n")
# dpkg's checksums of the package's files: an update of Debian's JUCE changes them.
file(GLOB juce_package_sums /var/lib/dpkg/info/juce-modules-source*.md5sums)
# dpkg gives the checksums and the package's own files the times they have in the
# package, which are older than a build folder made before the upgrade; only its
# file lists are written anew, with the time of the install. They are what makes
# a build notice the upgrade.
file(GLOB juce_package_lists /var/lib/dpkg/info/juce-modules-source*.list)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${juce_package_lists} ${juce_package_sums})
foreach(sums IN LISTS juce_package_sums)
    file(SHA256 "${sums}" sums_hash)
    string(APPEND juce_stamp_text "${sums} ${sums_hash}\n")
endforeach()
foreach(patch IN LISTS KORVALIN_JUCE_PATCHES)
    file(SHA256 "${patch}" patch_hash)
    string(APPEND juce_stamp_text "${patch} ${patch_hash}\n")
    file(STRINGS "${patch}" patched_files REGEX "^\\+\\+\\+ b/")
    foreach(patched_file IN LISTS patched_files)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]*).*" "\\1" patched_file "${patched_file}")
        if(EXISTS "${KORVALIN_DEBIAN_JUCE_MODULES}/${patched_file}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                         "${KORVALIN_DEBIAN_JUCE_MODULES}/${patched_file}")
            file(SHA256 "${KORVALIN_DEBIAN_JUCE_MODULES}/${patched_file}" original_hash)
            string(APPEND juce_stamp_text "${patched_file} ${original_hash}\n")
        endif()
    endforeach()
endforeach()

set(juce_stamp "${KORVALIN_JUCE_COPY}/patched.stamp")
set(juce_previous_stamp_text "")
if(EXISTS "${juce_stamp}")
    file(READ "${juce_stamp}" juce_previous_stamp_text)
endif()

if(NOT juce_previous_stamp_text STREQUAL juce_stamp_text OR NOT EXISTS "${KORVALIN_JUCE_MODULES}")
    message(STATUS "Copying ${KORVALIN_DEBIAN_JUCE_MODULES} and applying patches/juce")
    file(REMOVE_RECURSE "${KORVALIN_JUCE_COPY}")
    file(MAKE_DIRECTORY "${KORVALIN_JUCE_COPY}")
    # cp gives the copies fresh times, so a copy made again is built again.
    execute_process(COMMAND cp -R "${KORVALIN_DEBIAN_JUCE_MODULES}" "${KORVALIN_JUCE_MODULES}"
                    RESULT_VARIABLE copy_result)
    if(NOT copy_result EQUAL 0)
        message(FATAL_ERROR "Could not copy ${KORVALIN_DEBIAN_JUCE_MODULES} to ${KORVALIN_JUCE_MODULES}")
    endif()

    find_package(Git REQUIRED)
    foreach(patch IN LISTS KORVALIN_JUCE_PATCHES)
        # Outside any repository (the build folder may sit inside this one), so
        # git apply works on plain files the way patch does.
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -E env "GIT_CEILING_DIRECTORIES=${KORVALIN_JUCE_COPY}"
                    "${GIT_EXECUTABLE}" apply --whitespace=nowarn "${patch}"
            WORKING_DIRECTORY "${KORVALIN_JUCE_MODULES}"
            RESULT_VARIABLE patch_result
            ERROR_VARIABLE patch_error)
        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE "${KORVALIN_JUCE_COPY}")
            message(FATAL_ERROR "${patch} does not apply to the JUCE modules in ${KORVALIN_DEBIAN_JUCE_MODULES}. "
                                "The mends in patches/juce are made for Debian's JUCE 7.0.5; another JUCE "
                                "version needs them made again.\n${patch_error}")
        endif()
    endforeach()

    file(WRITE "${juce_stamp}" "${juce_stamp_text}")
endif()

# Debian's package, loaded as it is but for the modules folder.
string(REPLACE "\"${KORVALIN_DEBIAN_JUCE_MODULES}" "\"${KORVALIN_JUCE_MODULES}" juce_config "${juce_config}")
string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${KORVALIN_DEBIAN_JUCE_DIR}" juce_config "${juce_config}")
file(WRITE "${KORVALIN_JUCE_COPY}/package/JUCEConfig.cmake" "${juce_config}")
include("${KORVALIN_JUCE_COPY}/package/JUCEConfig.cmake")
