/*
 * Runs the preparation program named by QELV_PREPARE into an empty temporary folder. It then
 * checks the invoice picture that program ships, pic/fp.jpg: it must be 911 by 529 pixels, and
 * fpPaperSize in the print-layout file must hold the size worked out from those pixels.
 */
#include "qelv/domain/data_files.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The layout's picture size is the size the designer works out from the picture: twips / 56.69 * 100,
// at 15 twips a pixel.
TEST(InvoicePicture, IsShippedIntoThePictureFolderAtTheSizeTheLayoutGives)
{
    QTemporaryDir target;
    QProcess prepare;
    prepare.start(QStringLiteral(QELV_PREPARE), {target.path()});
    ASSERT_TRUE(prepare.waitForFinished(30000));
    ASSERT_EQ(prepare.exitCode(), 0) << prepare.readAllStandardError().toStdString();
    const QImage picture(target.path() + QStringLiteral("/pic/fp.jpg"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 911);
    EXPECT_EQ(picture.height(), 529);
    const QString layout = target.path() + QStringLiteral("/Data/") + QString::fromLatin1(dataFiles::printLayouts);
    // For the width, 911 * 15 = 13665 twips, and / 56.69 * 100 gives about 24104.8.
    // EXPECT_DOUBLE_EQ allows only a few ulps, so the stored value must come from this same order
    // of operations.
    EXPECT_DOUBLE_EQ(fixtures::probe(layout, QStringLiteral("SELECT PictureWidth FROM fpPaperSize")).toDouble(),
                     picture.width() * 15 / 56.69 * 100);
    EXPECT_DOUBLE_EQ(fixtures::probe(layout, QStringLiteral("SELECT PictureHeigth FROM fpPaperSize")).toDouble(),
                     picture.height() * 15 / 56.69 * 100);
}

} // namespace
