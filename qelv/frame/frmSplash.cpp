/*
 * Shows a frameless, fixed-size splash dialog made of a boxed frame of labels, centred on the
 * screen. Form_Load writes the title and version into the labels, then compacts each data file
 * that dataFiles lists for the work month. That month is copied from the session when the dialog
 * is built. A repeating timer closes the dialog only after startupDone has been called, so the
 * expected order is: construct, Form_Load, then startupDone.
 */
#include "qelv/frame/frmSplash.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "qelv/core/Module1.h"
#include "qelv/core/compaction.h"
#include "qelv/core/version.h"
#include "qelv/domain/data_files.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace {

// Places a label by twips inside the parent and gives it the shared face at the given point size
// and weight; word wrap lets long texts, such as the warning, break inside their box.
QLabel* label(QWidget* parent, const char* name, const QString& text, double pt, bool bold, double l, double t,
              double w, double h)
{
    auto* lbl = ui::control<QLabel>(parent, name, l, t, w, h, text);
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    lbl->setFont(f);
    lbl->setWordWrap(true);
    return lbl;
}

} // namespace

frmSplash::frmSplash(QWidget* owner)
    : QDialog(owner, Qt::SplashScreen | Qt::FramelessWindowHint),
      workMonth_(Module1::session().workMonth)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing also deletes the dialog, so the timer's close frees it and the owner must not use
    // the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The client area is set in twips first, and the resulting size is then fixed so the splash
    // cannot be resized.
    ui::clientSizeTwips(this, 7455, 4605);
    setFixedSize(size());

    fraMainFrame = new QFrame(this);
    fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    fraMainFrame->setFrameShape(QFrame::Box);
    ui::placeTwips(fraMainFrame, 60, 60, 7335, 4485);

    lblProductName = label(fraMainFrame, "lblProductName", QStringLiteral("产品"), 32.25, true, 2400, 1000, 4700, 780);
    lblVersion = label(fraMainFrame, "lblVersion", QStringLiteral("版本"), 12, true, 4600, 2000, 2500, 300);
    lblCompanyProduct =
        label(fraMainFrame, "lblCompanyProduct", QStringLiteral("公司产品"), 18, true, 2400, 400, 4700, 450);
    lblPlatform = label(fraMainFrame, "lblPlatform", QStringLiteral("平台"), 15.75, true, 4600, 1650, 2500, 380);
    lblCompany = label(fraMainFrame, "lblCompany", QStringLiteral("公司"), 8.25, false, 4600, 3400, 2500, 255);
    lblCopyright = label(fraMainFrame, "lblCopyright", QStringLiteral("版权所有"), 8.25, false, 4600, 3150, 2500, 255);
    lblWarning =
        label(fraMainFrame, "lblWarning",
              QStringLiteral("警告：本程序受著作权法保护。未经许可复制或传播本程序的全部或部分，将承担法律责任。"),
              8.25, false, 150, 3750, 6900, 560);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer repeats every 2000 ms rather than firing once, so a close can come up to two
    // seconds after startupDone.
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1->start();
    ui::centreOnScreen(this);
}

void frmSplash::Form_Load()
{
    // If a label text cannot be made, the error is shown and compaction is skipped entirely.
    try {
        lblProductName->setText(QString::fromUtf8(ui::appTitle));
        lblVersion->setText(QStringLiteral("版本 ") + version::text());
        lblCompany->setText(QStringLiteral("公司 Harnwick"));
    } catch (const std::exception& e) {
        ui::showError(e, this);
        return;
    }
    CompactAllDatabases();
}

void frmSplash::CompactAllDatabases()
{
    // Files are compacted one by one in the listed order; the first failure is shown and the
    // remaining files are left as they are, while files already compacted stay compacted.
    for (const QString& name : dataFiles::compactedAtStartup(workMonth_)) {
        try {
            compaction::compactDataFile(name, QString::fromLatin1(dataFiles::compactionTransient), this);
        } catch (const std::exception& e) {
            ui::showError(e, this);
            return;
        }
    }
}

void frmSplash::startupDone()
{
    // This only sets the flag; the splash actually closes on the next timer tick.
    startupDone_ = true;
}

void frmSplash::Timer1_Timer()
{
    // A tick can come while a compaction message is open, before start-up has finished; the window
    // waits for the main window to be shown.
    if (startupDone_)
        close();
}
