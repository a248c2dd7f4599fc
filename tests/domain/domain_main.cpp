// The main of the domain library's tests: a QCoreApplication, as a program without windows has, the
// program's layouts of its data files, and GoogleTest. The widget test main (tests/fixtures/test_main.cpp) is no use here: it links Qt Widgets.
#include "qelv/domain/data_layouts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // No test writes into the user's own settings: a folder of the process's own unless a test gives one.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    dataLayouts::install();
    // The program's locale, which the program sets at every start.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    return RUN_ALL_TESTS();
}
