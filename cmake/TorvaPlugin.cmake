# The plug-in: one shared-code library (target TORVA) holding all product code,
# wrapped by the VST3 and standalone clients.

juce_add_plugin(TORVA
    PRODUCT_NAME "T-ORVA"
    COMPANY_NAME "Quib"
    BUNDLE_ID "com.quib.torva"
    PLUGIN_MANUFACTURER_CODE Quib
    PLUGIN_CODE Tzog
    VERSION 1.0.0
    FORMATS VST3 Standalone
    VST3_CATEGORIES Fx Reverb
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD ${torva_copy_plugin})

file(GLOB torva_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/processor/*.cpp"
    "${PROJECT_SOURCE_DIR}/uikit/*.cpp"
    "${PROJECT_SOURCE_DIR}/panels/*.cpp"
    "${PROJECT_SOURCE_DIR}/editor/*.cpp")
target_sources(TORVA PRIVATE ${torva_sources})
target_include_directories(TORVA PUBLIC "${PROJECT_SOURCE_DIR}")

# The six images, compiled in as the BinaryData namespace.
file(GLOB torva_assets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*.png")
if(torva_assets)
    juce_add_binary_data(TorvaAssets HEADER_NAME BinaryData.h NAMESPACE BinaryData SOURCES ${torva_assets})
    set_target_properties(TorvaAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(TORVA PRIVATE TorvaAssets)
endif()

# The framework modules every program of the project leaves out; the plug-in, the
# tests and the host tests all take them from here.
add_library(torva_framework_options INTERFACE)
target_compile_definitions(torva_framework_options INTERFACE
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0)

target_compile_definitions(TORVA
    PUBLIC
        $<TARGET_PROPERTY:torva_framework_options,INTERFACE_COMPILE_DEFINITIONS>
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0)
if(TORVA_PLAIN_LANES)
    target_compile_definitions(TORVA PUBLIC TORVA_PLAIN_LANES=1)
endif()

target_link_libraries(TORVA
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        EXPAT::EXPAT)

# What a target outside the plug-in (tests, benchmarks) needs to compile against
# the shared code and link it without compiling the framework a second time.
function(torva_link_shared_code target)
    target_link_libraries(${target} PRIVATE TORVA)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:TORVA,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:TORVA,COMPILE_DEFINITIONS>)
endfunction()
