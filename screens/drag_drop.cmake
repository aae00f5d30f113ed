# Dragging tiles out of the panel and dropping onto it.
target_sources(qv_screens PRIVATE
  history/panel_drop.cpp
  history/tile_drag.cpp
)

# Another application's window that takes drops, and the pointer gestures
# that drag onto it.
add_executable(qv_drop_target history/testing/drop_target.cpp)
target_link_libraries(qv_drop_target PRIVATE Qt6::Widgets)
add_library(qv_screens_drag_testing STATIC history/testing/pointer_drag.cpp)
target_link_libraries(qv_screens_drag_testing PUBLIC qv_test_support qv_runner_testing Qt6::Core)
target_compile_definitions(qv_screens_drag_testing PRIVATE QV_DROP_TARGET_PATH="$<TARGET_FILE:qv_drop_target>")

qv_add_test(screens_tile_drag_test SOURCES history/tile_drag_test.cpp
  LIBS qv_screens qv_screens_drag_testing qv_test_main_widgets LABELS x11)
target_sources(screens_tile_drag_test PRIVATE history/testing/entry_fixture.cpp)
add_dependencies(screens_tile_drag_test qv_drop_target)
qv_add_test(screens_page_drop_test SOURCES history/page_drop_test.cpp
  LIBS qv_screens qv_test_support qv_test_main_widgets Qt6::Test LABELS x11)
