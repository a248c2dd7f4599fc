// Prepares a program folder: copies the shipped database files, help pages and pictures that are missing
// there.
// A file that exists (in any letter case) is never touched, so operators' data is never overwritten; the
// files and folders it makes are the user's alone, as every file the files layer makes.
#include "platform/files/files.h"
#include "qelv/domain/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qelv-prepare <program folder>\n");
        return 2;
    }
    const QString target = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // An installed copy (<prefix>/lib/qelv/qelv-prepare) takes the shipped files of <prefix>/share/qelv;
    // the one in the build tree those the build made.
    const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../share/qelv"));
    const QString shipped = QFileInfo(installed + QStringLiteral("/Data")).isDir() ? QDir::cleanPath(installed)
                                                                                   : QStringLiteral(QELV_SHIPPED_DIR);
    int copied = 0;
    // The database files by the catalogue's names, then every help page and stationery picture.
    QStringList relatives;
    for (const QString& name : dataFiles::shipped())
        relatives << QStringLiteral("Data/") + name;
    for (const char* folder : {"help", "pic"}) {
        QDirIterator found(shipped + QLatin1Char('/') + QLatin1String(folder), QDir::Files,
                           QDirIterator::Subdirectories);
        while (found.hasNext())
            relatives << QDir(shipped).relativeFilePath(found.next());
    }
    for (const QString& relative : relatives) {
        const QString from = shipped + QLatin1Char('/') + relative;
        try {
            if (files::copyNew(from, target + QLatin1Char('/') + relative))
                ++copied;
        } catch (const files::Error& e) {
            std::fprintf(stderr, "qelv-prepare: cannot copy %s: %s\n", qPrintable(relative), e.what());
            return 1;
        }
    }
    std::printf("program folder %s ready (%d file(s) added)\n", qPrintable(target), copied);
    return 0;
}
