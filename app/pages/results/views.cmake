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

korvi_qt_test(korvi_results_views_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/tests/analyses_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/compare_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/picture_server.h
        ${CMAKE_CURRENT_LIST_DIR}/tests/result_fixtures.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/result_fixtures.h
        ${CMAKE_CURRENT_LIST_DIR}/tests/share_view_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/speed_analysis_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/view_screenshots_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/views_test_main.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/views_tests.h
        ${CMAKE_CURRENT_LIST_DIR}/../live/tests/icon_glyphs.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../../widgets/tests/widget_test_support.cpp
    TIMEOUT 300
    BESIDE_PROGRAM
)
target_include_directories(korvi_results_views_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../widgets)
