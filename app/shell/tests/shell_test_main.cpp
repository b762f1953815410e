#include <QApplication>
#include <QTest>

#include "tests/display_helpers_test.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DisplayHelpersTest helpers;
    return QTest::qExec(&helpers, argc, argv);
}
