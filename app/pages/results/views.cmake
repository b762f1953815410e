# The views the result page's tabs open: analyses, comparison and share.
target_sources(korvi_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/anal_browse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anal_speed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anal_stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compare.cpp
    ${CMAKE_CURRENT_LIST_DIR}/share_view.cpp
)
