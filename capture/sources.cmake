# show_capture's sources that every platform builds; each build adds its own
# PNG writer and child process back end.
set(CAPTURE_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_pipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_file.cpp)
