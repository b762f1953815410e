#pragma once

#include <QTest>
#include <initializer_list>

// Runs each Qt Test object of one program in turn, so that a program gathers
// several test classes; the status is 1 when any of them failed.
inline int runTestObjects(int argc, char** argv, std::initializer_list<QObject*> tests) {
    int failures = 0;
    for (QObject* test : tests)
        failures += QTest::qExec(test, argc, argv);
    return failures == 0 ? 0 : 1;
}
