# The views the result page's tabs open: analyses, comparison and share.
target_sources(korvi_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/anal_browse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anal_browse_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anal_speed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anal_speed_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anal_stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anal_stream_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/analysis_form_parts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compare.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compare_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/share_address.cpp
    ${CMAKE_CURRENT_LIST_DIR}/share_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/share_view_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/view_ranges.cpp
)
