/*
 * A window for the working month's collection documents. It lists the enterprises that have an
 * agreement number, an account and an unpaid invoice, and generates documents for all rows or only
 * the ticked ones. It previews the documents one record at a time over a picture of the form,
 * changes a row's invoice number, and prints. Generation runs inside the toolbar handler:
 * callbacks update the progress bar and each row's password, and after each program the run waits
 * for Timer1's next tick in a nested event loop. While generating_ or printing_ is set, the
 * toolbar refuses new commands and the window refuses to close.
 */
#include "qelv/collection/frmWt.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/twips.h"
#include "qelv/collection/collection_documents.h"
#include "qelv/collection/collection_layout.h"
#include "qelv/collection/collection_report.h"
#include "qelv/collection/invoice_number.h"
#include "qelv/collection/pm22_exchange.h"
#include "qelv/core/enterprise_list.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/core/other_copy_wait.h"
#include "qelv/core/navigation.h"
#include "qelv/core/print_run.h"
#include "qelv/core/run_toolbar.h"
#include "qelv/core/status_panels.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/generation_run.h"
#include "qelv/domain/invoice_payment.h"
#include "qelv/domain/month_enterprises.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

// The second text of each entry is the key that Toolbar1_ButtonClick dispatches on.
const runToolbar::Button toolButtons[] = {
    {"所有委托", "sywt", "生成所有委托", false},
    {"所选委托", "sxwt", "生成所选委托", true},
    {"显示委托", "xswt", "显示委托", true},
    {"修改发票", "xgfp", "修改发票编号", true},
    {"连续套打", "lxtd", "连续委托票套打", false},
    {"单票套打", "flxtd", "非连续委托票套打", true},
    {"退 出", "tc", "退出", false},
};

// The WTDW columns the browser shows, in one fixed order: index i gives the box txtFields[i], the
// column it is bound to and its place in the select list, and layOutPreview looks each name up
// among the layout's field rows.
const std::array<const char*, 24> kBrowserColumns = {"百",
                                                     "百万",
                                                     "分",
                                                     "付款人单位",
                                                     "付款人开户银行",
                                                     "付款人账号",
                                                     "角",
                                                     "款项内容",
                                                     "年",
                                                     "千",
                                                     "千万",
                                                     "日",
                                                     "十",
                                                     "十万",
                                                     "收款人单位",
                                                     "收款人开户银行",
                                                     "收款人账号",
                                                     "万",
                                                     "委托号码",
                                                     "委托金额大写合计",
                                                     "委托密码",
                                                     "协议号",
                                                     "元",
                                                     "月"};

// Where the preview of the documents stands in the window (twips): the picture of the form, sized to the
// layout's paper, takes as much of it as it can.
const double previewLeft = 60, previewTop = 3420, previewWidth = 14280, previewHeight = 5700;

// Given to the record bar, whose recordset getter returns null until ShowCollectionDocuments opens
// one.
const char* const noBrowser = "还没有显示委托：请先按“显示委托”。";

// The blank form as the program folder ships it; a plain sheet without it.
QPixmap formPicture()
{
    // The picture is looked up under the program folder, not the data folder; a missing file
    // leaves the pixmap null, which buildBrowser and layOutPreview treat as a plain sheet.
    const QString path = files::resolve(files::appPath() + QStringLiteral("/pic/wt.jpg"));
    QPixmap picture;
    if (files::exists(path))
        picture.load(path);
    return picture;
}

} // namespace

frmWt::frmWt(QWidget* owner)
    : Form(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      RecordBar(
          this, [this] { return adoPrimaryRS_.get(); }, noBrowser)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(QStringLiteral("委托单"));
    setModal(false);
    ui::clientSizeTwips(this, 14400, 10500);

    buildToolbar();
    ListView1 = ui::control<QTreeWidget>(this, "ListView1", 60, 660, 14280, 2700);
    enterpriseList::setUp(ListView1,
                          {QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("发票编号"),
                           QStringLiteral("金额"), QStringLiteral("密码")},
                          {1500, 5400, 1800, 1800, 3000});
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    buildBrowser();

    ProgressBar1 = ui::control<QProgressBar>(this, "ProgressBar1", 60, 9720, 14280, 255);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setVisible(false);

    // Panels 1 to 3 are filled with the session in Form_Load.
    sbStatusBar = statusPanels::make(this, 10080, 14400, panels, 2);

    // Runs from the window's opening to its end: a generation run waits for its next tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmWt::Timer1_Timer);
    // Started at once and left running; with a 1000 ms interval, each wait lasts at most about one
    // interval.
    Timer1->start();

    // Form_Load runs last, once the list, the browser and the status panels it fills exist.
    Form_Load();
}

frmWt::~frmWt()
{
    // The binding is a child of the window and is deleted only after the members are gone, so it
    // is detached before adoPrimaryRS_ is destroyed.
    binding_->setRecordset(nullptr);
}

const std::array<const char*, 24>& frmWt::browserColumns()
{
    return kBrowserColumns;
}

void frmWt::buildToolbar()
{
    Toolbar1 = runToolbar::make(this, 14400, toolButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
}

void frmWt::buildBrowser()
{
    // Image1 starts at the full preview area; when there is a picture, fitPreview shrinks it to
    // the picture's proportions.
    Image1 = ui::control<QLabel>(this, "Image1", previewLeft, previewTop, previewWidth, previewHeight);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAutoFillBackground(true);
    QPalette sheet = Image1->palette();
    sheet.setColor(QPalette::Window, Qt::white);
    Image1->setPalette(sheet);
    // Scaled contents stretch the picture to whatever size fitPreview gives the label.
    Image1->setScaledContents(true);
    const QPixmap picture = formPicture();
    Image1->setPixmap(picture);
    if (!picture.isNull())
        fitPreview(QSizeF(picture.size()));

    // The boxes stand where the layout puts the fields once the documents are shown; until then, and
    // for a column the layout does not print, they are hidden.
    Label1 = ui::control<QLabel>(Image1, "Label1", 0, 0, 840, 270, QStringLiteral("密码"));
    Label2 = ui::control<QLabel>(Image1, "Label2", 0, 0, 840, 270, QStringLiteral("协议号"));
    for (QLabel* caption : {Label1, Label2}) {
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setVisible(false);
    }
    // Each box is bound by column name, so moving adoPrimaryRS_ refreshes all 24 boxes together.
    binding_ = new ui::FieldBinding(this);
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    for (std::size_t i = 0; i < kBrowserColumns.size(); ++i) {
        const QString column = QString::fromUtf8(kBrowserColumns[i]);
        // Names follow the array index, txtFields0 to txtFields23.
        const QByteArray name = QStringLiteral("txtFields%1").arg(i).toLatin1();
        QLineEdit* box = ui::control<QLineEdit>(Image1, name.constData(), 0, 0, 600, 300);
        box->setToolTip(column);
        // The documents are what the run wrote and PM22 answered: the browser shows them, nobody edits them.
        box->setReadOnly(true);
        // Shown over the form as the text prints on it: no frame, no margin, the form showing through.
        box->setFrame(false);
        box->setTextMargins(0, 0, 0, 0);
        box->setContentsMargins(0, 0, 0, 0);
        box->setPalette(clear);
        box->setVisible(false);
        binding_->bind(box, column);
        txtFields[i] = box;
    }
    // A fixed pool of maxLabels labels; layOutPreview fills as many as the layout has, and the
    // rest stay hidden.
    for (int k = 0; k < collection::maxLabels; ++k) {
        const QByteArray name = QStringLiteral("lblLayout%1").arg(k + 1).toLatin1();
        QLabel* label = ui::control<QLabel>(Image1, name.constData(), 0, 0, 600, 300);
        label->setVisible(false);
        layoutLabels_[k] = label;
    }

    picStatBox = ui::control<QWidget>(this, "picStatBox", 60, 9180, 14280, 420);
    auto navButton = [this](const char* name, const QString& caption, double left) {
        return ui::commandButton(picStatBox, name, left, 0, 450, 375, caption);
    };
    cmdFirst = navButton("cmdFirst", QStringLiteral("|<"), 0);
    cmdPrevious = navButton("cmdPrevious", QStringLiteral("<"), 450);
    lblStatus = ui::control<QLabel>(picStatBox, "lblStatus", 1000, 60, 12280, 285);
    lblStatus->setAlignment(Qt::AlignCenter);
    cmdNext = navButton("cmdNext", QStringLiteral(">"), 13380);
    cmdLast = navButton("cmdLast", QStringLiteral(">|"), 13830);
    // Wires the navigation to the record bar, after all four buttons and the status label exist.
    connectRecordBar();
}

void frmWt::Form_Load()
{
    try {
        // A month without its collections file gets a copy of the template, even when the billing
        // check below then stops the load.
        const QString printFile = files::dataFile(dataFiles::monthCollections(session().workMonth));
        if (!files::exists(printFile))
            files::copy(files::dataFile(QString::fromLatin1(dataFiles::collectionTemplate)), printFile);
        // Without the working year's billing file, the list is not loaded.
        if (!files::exists(files::dataFile(dataFiles::billing(session().workMonth.year())))) {
            ui::inform(QStringLiteral("没有数据!"), this);
            return;
        }
        loadList();
        statusPanels::showSession(session(), panels[1], panels[2], panels[3]);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmWt::loadList()
{
    db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    db::Connection billing(db::DataFile{dataFiles::billing(session().workMonth.year())});
    const billingColumns::Month month(session().workMonth.month());
    // The month's column names come from billingColumns and are quoted before they go into the
    // conditions.
    const QString number = db::quoteIdentifier(month.invoiceNumber());
    const QString amount = db::quoteIdentifier(month.invoiceAmount());
    // A paid invoice is not collected.
    const monthEnterprises::Query invoiced{
        .registerCondition = QStringLiteral("WeiTuoXieYiHao is not null and WeiTuoXieYiHao <> '' and "
                                            "ZhangHao is not null and ZhangHao <> ''"),
        .billingColumns = {number, amount},
        .billingCondition = QStringLiteral("%1 is not null and %1 <> '' and %2 is not null and %2 <> 0 and "
                                           "ifnull(%3, 0) = 0")
                                .arg(number, amount, db::quoteIdentifier(month.paid()))};
    // Each row's extra cells are the invoice number and amount, in the order the billing columns
    // were asked for.
    QList<enterpriseList::Row> rows;
    for (const monthEnterprises::Enterprise& e :
         monthEnterprises::list(enterprises, billing, invoiced, monthEnterprises::Order::Number))
        rows << enterpriseList::Row{e.number, e.name, {e.billed.value(0).toString(), e.billed.value(1).toString()}};
    // fill returns the number of rows, which the generation and edit commands check before doing
    // anything.
    mListCount = enterpriseList::fill(ListView1, rows);
}

bool frmWt::busy() const
{
    return generating_ || printing_;
}

void frmWt::closeEvent(QCloseEvent* event)
{
    // A close during generation or printing is ignored, because the run is still using this
    // window's controls.
    if (busy()) {
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

void frmWt::Timer1_Timer()
{
    // Clears the flag that waitForTimerTick loops on; with no wait pending, the tick changes
    // nothing.
    mTimerWait = false;
}

void frmWt::Toolbar1_ButtonClick(const QString& key)
{
    // Repainted before the command runs, since generation and printing hold the handler for a long
    // time.
    Toolbar1->repaint();
    if (busy()) {
        // The refusal names the run in progress; a print in progress uses printRun's text.
        ui::inform(generating_ ? QStringLiteral("正在生成委托，请等生成完成后再试。") : printRun::busyText(), this);
        return;
    }
    if (key == QLatin1String("sywt"))
        GenerateCollectionDocuments(false);
    else if (key == QLatin1String("sxwt"))
        GenerateCollectionDocuments(true);
    else if (key == QLatin1String("xswt"))
        ui::showingErrors(this, [this] { ShowCollectionDocuments(); });
    else if (key == QLatin1String("xgfp"))
        EditInvoiceNumber();
    else if (key == QLatin1String("lxtd"))
        PrintCollectionDocuments();
    else if (key == QLatin1String("flxtd"))
        PrintCollectionNonContinuous();
    else if (key == QLatin1String("tc"))
        close();
}

void frmWt::waitForTimerTick()
{
    // The flag is set before the loop starts, so only a tick that arrives after this point ends
    // the wait; the timer is restarted if it has stopped.
    mTimerWait = true;
    if (!Timer1->isActive())
        Timer1->start();
    QEventLoop wait;
    // Connected after Timer1_Timer, so the flag is clear when the loop is told to end.
    const auto tick = connect(Timer1, &QTimer::timeout, &wait, &QEventLoop::quit);
    // The loop is re-entered while the flag is still set, so the wait ends only after Timer1_Timer
    // has cleared it.
    while (mTimerWait)
        wait.exec();
    // Disconnected so that this connection does not outlast the local event loop.
    disconnect(tick);
}

void frmWt::GenerateCollectionDocuments(bool onlyChecked)
{
    if (mListCount <= 0)
        return;
    // The invoice numbers as the list shows them now, changed ones included; a row's later columns
    // start at InvoiceNumber.
    QList<collection::ListedInvoice> list;
    // listed reads the first mListCount rows with their tick state; more holds the cells after
    // number and name, so a column's entry is at its index less two.
    for (const enterpriseList::Listed& row : enterpriseList::listed(ListView1, mListCount))
        list << collection::ListedInvoice{row.number, row.name, row.more.value(InvoiceNumber - 2),
                                          row.more.value(Amount - 2), row.ticked};

    // The run's errors are caught into failure, so the clean-up below runs after them as well.
    generating_ = true;
    Toolbar1->setEnabled(false);
    std::unique_ptr<frmMsgBox> progress(new frmMsgBox(this));
    progress->showText(QStringLiteral("正在生成委托..."));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    ProgressBar1->raise();

    collection::RunCallbacks callbacks;
    // Called as the run advances: position out of count drives the bar, and running is shown in
    // the message box.
    callbacks.progress = [this, &progress](int position, int count, int running) {
        ProgressBar1->setValue(generationRun::percent(position, count));
        ProgressBar1->repaint();
        progress->setText(QStringLiteral("正在生成委托 %1").arg(running));
    };
    // After each program call, the run pauses until Timer1 next fires.
    callbacks.afterProgram = [this] { waitForTimerTick(); };
    // A generated password is written into its row's Password column straight away.
    callbacks.password = [this](int row, const QString& password) {
        if (QTreeWidgetItem* item = ListView1->topLevelItem(row))
            item->setText(Password, password);
    };
    collection::DocumentGenerator generator(collection::RunState::of(session()), callbacks);
    collection::RunResult result;
    std::optional<QString> failure;
    try {
        const OtherCopyWait otherCopy(progress.get());
        result = generator.run(list, onlyChecked);
    } catch (const std::exception& e) {
        failure = ui::describe(e);
    }

    ProgressBar1->setVisible(false);
    progress->close();
    progress.reset();
    Toolbar1->setEnabled(true);
    generating_ = false;
    if (failure) {
        // Without pm22.exe the operator is told where it goes, as a notice rather than an error.
        if (*failure == pm22::Exchange::notFoundText())
            ui::inform(*failure, this);
        else
            ui::showError(*failure, this);
    } else if (result.completed) {
        ui::inform(collection::closingMessage(result), this);
    }
    // The window is brought back to the front after any message box.
    raise();
    activateWindow();
}

void frmWt::fitPreview(const QSizeF& sheet)
{
    const QRect area = ui::rectTwips(previewLeft, previewTop, previewWidth, previewHeight);
    // A sheet without a size keeps the full area.
    if (sheet.width() <= 0 || sheet.height() <= 0) {
        Image1->setGeometry(area);
        return;
    }
    // An area 1000 by 400 with a sheet 2000 by 1000 gives k = min(0.5, 0.4) = 0.4, an image 800 by
    // 400, placed 100 in from the area's left and at its top.
    const double k = std::min(area.width() / sheet.width(), area.height() / sheet.height());
    // Each side is at least 1, so even a very thin sheet keeps a visible image.
    const QSize size(std::max(1, int(std::lround(sheet.width() * k))),
                     std::max(1, int(std::lround(sheet.height() * k))));
    Image1->setGeometry(QRect(QPoint(area.left() + (area.width() - size.width()) / 2, area.top()), size));
}

void frmWt::layOutPreview(const collection::CollectionLayout& layout)
{
    // Everything is hidden first, so boxes from an earlier layout do not linger and a layout
    // without usable paper shows none.
    for (QLineEdit* box : txtFields)
        box->setVisible(false);
    for (QLabel* label : layoutLabels_)
        label->setVisible(false);
    Label1->setVisible(false);
    Label2->setVisible(false);
    if (!layout.paper || layout.paper->paperWidth <= 0 || layout.paper->paperHeight <= 0 ||
        layout.paper->pictureWidth <= 0 || layout.paper->pictureHeight <= 0)
        return;

    // The picture of the form stands for the paper: each item goes where the report prints it on the
    // paper (continuous stationery), scaled from the paper to the preview.
    const QSizeF paper = collection::paperTwips(*layout.paper);
    fitPreview(paper);
    const collection::PaperScale scale = collection::paperScale(*layout.paper, false);
    // kx and ky turn paper twips into preview pixels; they are read after fitPreview has sized
    // Image1.
    const double kx = Image1->width() / paper.width();
    const double ky = Image1->height() / paper.height();
    const auto onPreview = [&](const collection::LayoutItem& item) {
        const QRect box = collection::placeOnPaper(item, scale);
        return QRect(int(std::lround(box.left() * kx)), int(std::lround(box.top() * ky)),
                     int(std::lround(box.width() * kx)), int(std::lround(box.height() * ky)));
    };
    const auto dress = [&](QWidget* w, const collection::LayoutItem& item) {
        w->setGeometry(onPreview(item));
        // The size defaults to 9 points: with ky 0.05, a 9-point item is 9 * 20 * 0.05 = 9 pixels
        // high.
        QFont font(report::printFontFamily());
        // A point is 20 twips of the paper.
        font.setPixelSize(std::max(1, int(std::lround((item.fontSize > 0 ? item.fontSize : 9) * 20 * ky))));
        w->setFont(font);
        w->setVisible(true);
        w->raise();
    };
    const auto alignment = [](int align) {
        // 1 is right, 2 is centred and anything else is left, always centred vertically.
        return Qt::AlignVCenter | (align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    };
    for (std::size_t i = 0; i < kBrowserColumns.size(); ++i) {
        const QString column = QString::fromUtf8(kBrowserColumns[i]);
        // The report prints a column at each field row that names it; the preview has one box for it.
        for (const collection::LayoutItem& item : layout.fields)
            if (item.name.toString().compare(column, Qt::CaseInsensitive) == 0) {
                dress(txtFields[i], item);
                txtFields[i]->setAlignment(alignment(item.align));
                // Only the first matching row places the box.
                break;
            }
    }
    // Labels beyond maxLabels are not shown; pool label k takes the text, alignment and placement
    // of layout label k.
    for (qsizetype k = 0; k < layout.labels.size() && k < collection::maxLabels; ++k) {
        QLabel* label = layoutLabels_[k];
        label->setText(layout.labels[k].name.toString());
        label->setAlignment(alignment(layout.labels[k].align));
        dress(label, layout.labels[k]);
    }
    // The picture of the form names the password's and the agreement's boxes itself; on a plain sheet
    // the window's own captions stand just left of them.
    if (Image1->pixmap().isNull())
        for (const auto& [caption, column] : {std::pair{Label1, "委托密码"}, std::pair{Label2, "协议号"}}) {
            // Both names are in kBrowserColumns, so the search finds them; string_view compares
            // the text rather than the pointer.
            const auto at = std::find(kBrowserColumns.begin(), kBrowserColumns.end(), std::string_view(column));
            QLineEdit* box = txtFields[std::size_t(at - kBrowserColumns.begin())];
            // A caption is shown only beside a box the layout placed.
            if (box->isHidden())
                continue;
            caption->setGeometry(QRect(QPoint(std::max(0, box->x() - caption->width()), box->y()),
                                       QSize(caption->width(), box->height())));
            caption->setVisible(true);
        }
}

void frmWt::ShowCollectionDocuments()
{
    {
        // The layout file's connection is closed at the end of this block, before the browser
        // opens its own.
        db::Connection layoutFile(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
        layOutPreview(collection::CollectionLayout::read(layoutFile));
    }
    // Teardown order: the binding first, then the recordset, then its connection, so nothing is
    // left pointing at a closed object.
    binding_->setRecordset(nullptr);
    adoPrimaryRS_.reset();
    browserConn_.reset();
    lblStatus->clear();
    // Reopened on each show, so documents written by a later generation run are read.
    browserConn_ = std::make_unique<db::Connection>(db::DataFile{dataFiles::monthCollections(session().workMonth)});
    QStringList columns;
    for (const char* c : kBrowserColumns)
        columns << QString::fromUtf8(c);
    adoPrimaryRS_ = browserConn_->openRecordset(
        QStringLiteral("select %1 from WTDW").arg(columns.join(QLatin1Char(','))), {}, db::LockType::ReadOnly);
    // Each move refreshes the record caption; the connection is removed when this recordset is
    // destroyed.
    connect(adoPrimaryRS_.get(), &db::Recordset::moveComplete, this, &frmWt::showPosition);
    binding_->setRecordset(adoPrimaryRS_.get());
    // Called once here for the starting record, before any move.
    showPosition();
}

void frmWt::showPosition()
{
    if (adoPrimaryRS_)
        lblStatus->setText(navigation::recordCaption(*adoPrimaryRS_));
}

void frmWt::EditInvoiceNumber()
{
    if (mListCount <= 0)
        return;
    // The list allows single selection only, so the first selected item is the one row.
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        ui::inform(QStringLiteral("请先在单位列表中单击要修改发票编号的单位，选中它的一行，再点“修改发票”。"), this);
        return;
    }
    QTreeWidgetItem* row = selected.first();
    const QString answer =
        ui::inputBox(QStringLiteral("输入发票编号"), QStringLiteral("发票编号修改"), QString(), this);
    // An empty answer changes nothing.
    if (answer.isEmpty())
        return;
    try {
        // The row shows the number that changeInvoiceNumber returns for the working year and
        // month, the enterprise, the old number and the typed one.
        row->setText(InvoiceNumber,
                     collection::changeInvoiceNumber(session().workMonth.year(), session().workMonth.month(),
                                                     row->text(Enterprise), row->text(InvoiceNumber), answer));
    } catch (const collection::NumberError& e) {
        // A refused number is shown as a notice, not as an error.
        ui::inform(e.description(), this);
    } catch (const invoicePayment::Stale& e) {
        // The list is read once, when the window opens.
        ui::inform(e.description() + QStringLiteral("请关闭“委托单”窗口，重新打开后再修改。"), this);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmWt::PrintCollectionDocuments()
{
    print(false);
}

void frmWt::PrintCollectionNonContinuous()
{
    print(true);
}

void frmWt::print(bool singleSheets)
{
    // printing_ is held for the whole print, so toolbar commands and closing the window are
    // refused while the print uses the window.
    printing_ = true;
    collection::PrintCollectionDocuments(this, session(), singleSheets, {Toolbar1});
    printing_ = false;
    raise();
    activateWindow();
}
