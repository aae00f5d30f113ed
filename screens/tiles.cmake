# The entry list of the history screen and the previews inside its tiles.
target_sources(qv_screens PRIVATE
  history/entry_list_model.cpp
  history/entry_list_view.cpp
  history/entry_tile.cpp
  history/entry_tile_button.cpp
  history/entry_time_ago.cpp
  previews/file_name_chips.cpp
  previews/file_type.cpp
  previews/image_entry_preview.cpp
  previews/preview_image.cpp
  previews/text_entry_preview.cpp
)

qv_add_test(screens_entry_previews_test SOURCES previews/entry_previews_test.cpp
  LIBS qv_screens qv_test_support qv_test_main_widgets)
qv_add_test(screens_entry_list_model_test SOURCES history/entry_list_model_test.cpp
  LIBS qv_screens qv_test_support qv_test_main_widgets)
qv_add_test(screens_entry_list_view_test
  SOURCES history/entry_list_view_test.cpp history/testing/entry_fixture.cpp
  LIBS qv_screens qv_test_support qv_test_main_widgets Qt6::Test)
qv_add_test(screens_entry_list_x11_test
  SOURCES history/entry_list_x11_test.cpp history/testing/entry_fixture.cpp
  LIBS qv_screens qv_runner_testing qv_test_support Qt6::Test LABELS x11)
