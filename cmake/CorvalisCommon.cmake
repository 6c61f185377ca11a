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
endfunction()
