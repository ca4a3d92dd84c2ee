#pragma once

#include <QCoreApplication>

// Makes the application object that queued calls and QFutureWatcher need, once for the whole
// test program: destroying it would also stop Qt's global thread pool for the tests after it.
inline void ensureCoreApp() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "core_tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // lives as long as the test program
    }
}
