// Starting the stand-in and closing the real engine's window from a test function.
#pragma once

#include <QTest>
#include <memory>
#include <utility>

#include "api/engine.h"
#include "base/tls_trust.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/modest_speed.h"
#include "tests/stand_in_start_up.h"

// The macros below start the stand-in into `standIn`, a
// std::unique_ptr<TestbedProcess>; macros, so that a failure fails and ends the
// calling test function.
#define START_STAND_IN_WITH(standIn, options)                                                                          \
    do {                                                                                                               \
        auto started = korvi::testbed::TestbedProcess::start(options);                                                 \
        QVERIFY2(started, started ? "" : started.error().c_str());                                                     \
        (standIn) = std::move(*started);                                                                               \
    } while (false)

#define START_STAND_IN(standIn) START_STAND_IN_WITH(standIn, {})

// Its CA trusted by Qt Network beside the system's.
#define START_TRUSTED_STAND_IN(standIn)                                                                                \
    do {                                                                                                               \
        START_STAND_IN(standIn);                                                                                       \
        (standIn)->trustCa();                                                                                          \
        QVERIFY(trustCaFileFromEnvironment() > 0);                                                                     \
    } while (false)

// The start-up pointed at it.
#define START_STAND_IN_FOR_START_UP_WITH(standIn, options)                                                             \
    do {                                                                                                               \
        START_STAND_IN_WITH(standIn, options);                                                                         \
        QVERIFY(pointStartUpAtStandIn(*(standIn)) > 0);                                                                \
    } while (false)

#define START_STAND_IN_FOR_START_UP(standIn) START_STAND_IN_FOR_START_UP_WITH(standIn, {})

// Its speed tests at the modest rate.
#define START_MODEST_STAND_IN_FOR_START_UP(standIn)                                                                    \
    START_STAND_IN_FOR_START_UP_WITH(                                                                                  \
        standIn, (korvi::testbed::StartOptions{.measurementMbitPerSecond = kModestMeasurementMbit}))

// Closes `window`, a std::unique_ptr<MainWindow> running the real engine, when
// there is one, waits at most `waitMs` for its engine to stop, then deletes it.
#define CLOSE_ENGINE_WINDOW(window, waitMs)                                                                            \
    do {                                                                                                               \
        if (!(window))                                                                                                 \
            break;                                                                                                     \
        (window)->close();                                                                                             \
        QTRY_VERIFY_WITH_TIMEOUT(!korvi::Engine::getInstance().active(), waitMs);                                      \
        (window).reset();                                                                                              \
    } while (false)
