#include <QApplication>
#include <QTest>

#include "shell/app_fonts.h"
#include "tests/widgets_tests.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(AppFonts::instance().regularFont());
    int failures = 0;
    SvgLoaderTest svg;
    failures += QTest::qExec(&svg, argc, argv);
    ControlsTest controls;
    failures += QTest::qExec(&controls, argc, argv);
    GaugesTest gauges;
    failures += QTest::qExec(&gauges, argc, argv);
    ChartsTest charts;
    failures += QTest::qExec(&charts, argc, argv);
    GalleryTest gallery;
    failures += QTest::qExec(&gallery, argc, argv);
    return failures == 0 ? 0 : 1;
}
