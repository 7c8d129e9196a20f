#pragma once

#include <QApplication>
#include <QStandardPaths>

#include <QtTest>

#include "app/unitMain.h"
#include "engine/unitEntropy.h"
#include "support/unitCounter.h"
#include "support/unitPointerSource.h"

namespace kestrix {

// Runs the slots of a test of the main window as the program would hold it: its application
// object, settings kept apart from the user's, and the entropy it mixes in without a pointer.
template <typename TTest>
int RunWindowTest(int argc, char** argv)
{
    TApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrix"));
    QStandardPaths::setTestModeEnabled(true);
    TNoPointerSource pointer;
    TMonotonicCounter counter;
    TEntropyCollector collector(pointer, counter, false);
    TTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kestrix
