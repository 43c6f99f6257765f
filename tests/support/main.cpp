// Every test program runs inside one QApplication set up as the program does.
#include "platform/application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Application::InitialisePlatform();
    Application::SetTitle("Test title");
    return RUN_ALL_TESTS();
}
