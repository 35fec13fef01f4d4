# trellisor-editor-png: the editor drawn without a display into a PNG file.
# It opens the product's editor the way a host does, so it links the VST 2
# editor binding; --set and the file it writes go through the tools' common
# library, as in trellisor-render.
add_executable(trellisor-editor-png ${PROJECT_SOURCE_DIR}/tools/editor-png/EditorPng.cpp)
target_link_libraries(trellisor-editor-png PRIVATE trellisor_vst2_editor trellisor_headless trellisor_tools_common)
set_target_properties(trellisor-editor-png PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
trellisor_options(trellisor-editor-png)
