#include "platform/sys/gui/Application.h"
#include "support/BoxScript.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(Application, ExceptionInAnEventHandlerEndsInTheErrorBoxAndTheLoopGoesOn) {
    testsupport::BoxScript script;
    script.expect("The library libX.so could not be loaded");
    bool after = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("The library libX.so could not be loaded"); });
    QTimer::singleShot(10, [&] { after = true; QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(after);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags & 0xF0, msgbox::MB_ICONHAND);
}
