/*
 * Tests the About box: its title and labels, and that instance() hands back one shared window
 * until release() drops it. They also test the system-information button, both when it starts a
 * program and when it cannot. The fixture releases the shared window before the program folder is
 * torn down, so each test builds a new one. One test writes a shell script that creates a marker
 * file, names it in the SysInfoPath setting and waits for the marker. Another runs StartSysInfo
 * twice, first with PATH holding only the program folder and then with the setting naming a file
 * that does not exist, and expects the same message both times.
 */
#include "platform/settings/settings.h"
#include "platform/ui/dialogs.h"
#include "qelv/frame/frmAbout.h"
#include "tests/fixtures/file_notice.h"
#include "tests/fixtures/program_folder.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

class AboutTest : public fixtures::ProgramFolderTest {
protected:
    void TearDown() override
    {
        // Without this the next test's instance() would return the window built here, with its
        // labels already read.
        frmAbout::release();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(AboutTest, ShowsTitleAndVersionAndIsOneInstance)
{
    frmAbout* about = frmAbout::instance(nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("关于 Tevrano"));
    EXPECT_EQ(about->lblTitle->text(), QStringLiteral("Tevrano"));
    EXPECT_EQ(about->lblVersion->text(), QStringLiteral("版本 3.20.1"));
    EXPECT_EQ(about->cmdSysInfo->text(), QStringLiteral("系统信息(&S)..."));
    EXPECT_EQ(frmAbout::instance(nullptr), about);
}

TEST_F(AboutTest, StartsTheConfiguredSystemInformationProgram)
{
    const QString marker = folder->path() + QStringLiteral("/started");
    const QString script = folder->path() + QStringLiteral("/sysinfo.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
    f.close();
    // The button starts the script itself, so it must be executable; owner-only rights are enough
    // because the test runs as that owner.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    settings::save(QStringLiteral("SysInfoPath"), script);

    frmAbout::instance(nullptr)->cmdSysInfo->click();
    // The limit only guards against a hang.
    EXPECT_TRUE(fixtures::waitForFile(marker, 60000));
    // No dialog at all: a successful start reports nothing to the operator.
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(AboutTest, SaysSoWhenNoProgramIsAvailableOrItCannotStart)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder->path().toUtf8()); // no well-known tool on it
    frmAbout::instance(nullptr)->StartSysInfo();
    settings::save(QStringLiteral("SysInfoPath"), folder->path() + QStringLiteral("/no-such-program"));
    frmAbout::instance(nullptr)->StartSysInfo();
    // PATH is put back before the expectations so that a failure leaves later tests with the real
    // PATH.
    qputenv("PATH", path);
    EXPECT_EQ(ui::testing::shownTexts(),
              QStringList({QStringLiteral("此时系统信息不可用"), QStringLiteral("此时系统信息不可用")}));
    EXPECT_TRUE(frmAbout::instance(nullptr)) << "the About box stays";
}
