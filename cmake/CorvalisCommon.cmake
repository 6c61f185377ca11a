# Settings shared by every target that compiles against the framework.
set(CORVALIS_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

set(CORVALIS_WARNINGS -Wall -Wextra)
# GCC 12 reports false dangling pointers inside the framework's headers; clang has no such option.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND CORVALIS_WARNINGS -Wno-dangling-pointer)
endif()

# Gives a test, tool or benchmark the same view of the framework as the plug-in library.
function(corvalis_link_library target)
    target_link_libraries(${target} PRIVATE Corvalis CorvalisResources PkgConfig::FLUIDSYNTH)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Corvalis,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Corvalis,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${CORVALIS_WARNINGS})
    corvalis_unity_build(${target})
endfunction()

# The framework's module sources (one compilation each), for source properties of their own.
function(corvalis_framework_sources out)
    set(sources)
    foreach(module juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
            juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
            juce_dsp juce_cryptography)
        get_target_property(module_sources ${module} INTERFACE_JUCE_MODULE_SOURCES)
        list(APPEND sources ${module_sources})
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Our sources and tests compile in batches (CMake's unity build): the framework's headers, which
# dominate the time of every file, are then read once a batch. CORVALIS_UNITY=OFF compiles each
# file alone (to check a file's own includes, for example).
option(CORVALIS_UNITY "Compile the project's sources in batches" ON)
set(CORVALIS_UNITY_BATCH 8 CACHE STRING "Files in one batch of a unity build")
function(corvalis_unity_build target)
    if(CORVALIS_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORVALIS_UNITY_BATCH})
        # A test fixture in a file's anonymous namespace is fine alone, but GCC warns about it
        # once the file is included into a batch.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
        # Xlib's headers define macros (KeyPress, None, Bool) that break the framework's headers
        # in any file after them: a file that includes them compiles alone.
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.cpp$")
                get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
                if(EXISTS "${path}")
                    file(STRINGS "${path}" xlib REGEX "^#include [<\"]X11/")
                    if(xlib)
                        set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
                                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                    endif()
                endif()
            endif()
        endforeach()
    endif()
endfunction()

# Test code runs once per test, not in a loop a user waits for: optimised lightly, it compiles
# faster (the library under test keeps the build's own optimisation).
function(corvalis_test_target target)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
endfunction()
