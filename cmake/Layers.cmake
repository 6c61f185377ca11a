# The layers of src/, highest first. A folder of src/ includes headers of its own and of the
# folders listed after it, never of those before it: arrows point down only. Every folder
# directly under src/ has its place here. cmake/CheckLayers.cmake checks the includes (the ctest
# Layers.Includes); the tests, tools and benchmarks may include any layer.
set(CORVALIS_LAYERS
    ui
    core
    generation
    playback
    storage
    subprojects
    patterns
    harmony
    base)
