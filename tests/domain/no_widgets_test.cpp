// The domain library runs in a process without Qt Widgets: this test program links nothing else of the
// program, so a widget that the library came to need would be loaded here.
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

TEST(DomainLibrary, RunsWithoutQtWidgetsLoaded)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Core")) << "the maps name Qt's libraries";
    EXPECT_FALSE(mapped.contains("libQt6Widgets"));
    EXPECT_STREQ(QCoreApplication::instance()->metaObject()->className(), "QCoreApplication");
}
