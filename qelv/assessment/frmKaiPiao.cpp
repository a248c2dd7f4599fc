// The window itself: its controls, its status bar, its size and its closing. Its other ideas have files
// of their own: workbench_month_files.cpp (loading, and the commands that make the month's file anew),
// workbench_binding.cpp (what a move binds to the grids), workbench_navigation.cpp (the moves and
// keys), workbench_fee_entry.cpp (figures, fees and the billing row's marks) and workbench_fee_list.cpp
// (the month's fee list printed).

#include "qelv/assessment/frmKaiPiao.h"

#include "platform/calendar/calendar.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "qelv/core/navigation.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int clientWidth = 10440;
constexpr int clientHeight = 7005;
constexpr int barHeight = 300;
constexpr int statusTop = 6705;
const int panelWidths[] = {1200, 2400, 2800, 2600, 1440};

QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, int left, int top)
{
    return ui::pictureButton(parent, name, picture, left, top, barHeight);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    return ui::commandButton(parent, name, left, top, 2640, 375, caption);
}

} // namespace

frmKaiPiao::frmKaiPiao(QWidget* owner)
    : Form(owner)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(QStringLiteral("排污数据录入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setSizeGripEnabled(true);
    ui::clientSizeTwips(this, clientWidth, clientHeight);

    Frame2 = ui::control<QGroupBox>(this, "Frame2", 60, 0, 10320, 3000, QStringLiteral("排污单位及排放污染物"));
    ui::control<QLabel>(Frame2, "DataGrid1Caption", 120, 240, 3600, 255, QStringLiteral("排污单位"));
    DataGrid1 = ui::control<ui::DataGrid>(Frame2, "DataGrid1", 120, 495, 3600, 2040);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    enterpriseModel_ = new ui::RecordsetModel(this);
    enterpriseModel_->setColumns({{QStringLiteral("DanWeiBianHao"), QStringLiteral("单位编号"), 1000},
                                  {QStringLiteral("DanWeiQuangCheng"), QStringLiteral("单位全称 "), 2200}});
    Command4 = pictureButton(Frame2, "Command4", QStyle::SP_MediaSkipBackward, 120, 2595);
    Command3 = pictureButton(Frame2, "Command3", QStyle::SP_MediaSeekBackward, 465, 2595);
    Label1 = ui::control<QLabel>(Frame2, "Label1", 870, 2595, 2100, barHeight);
    Command2 = pictureButton(Frame2, "Command2", QStyle::SP_MediaSeekForward, 3030, 2595);
    Command1 = pictureButton(Frame2, "Command1", QStyle::SP_MediaSkipForward, 3375, 2595);

    ui::control<QLabel>(Frame2, "grdDataGridCaption", 3840, 240, 3600, 255, QStringLiteral("单位污染物"));
    grdDataGrid = ui::control<ui::DataGrid>(Frame2, "grdDataGrid", 3840, 495, 3600, 2400);
    grdDataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    assignmentModel_ = new ui::RecordsetModel(this);
    assignmentModel_->setColumns({{QStringLiteral("WuRanWuBianHao"), QStringLiteral("污染物编号"), 1000},
                                  {QStringLiteral("WuRanWuMingCheng"), QStringLiteral("污染物名称 "), 1600},
                                  {QStringLiteral("PaiWuKou"), QStringLiteral("排污口"), 700}});

    ui::control<QLabel>(Frame2, "DataGrid3Caption", 7560, 240, 2640, 255, QStringLiteral("开票控制"));
    DataGrid3 = ui::control<ui::DataGrid>(Frame2, "DataGrid3", 7560, 495, 2640, 900);
    billingModel_ = new ui::RecordsetModel(this);
    billingModel_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });

    Command5 = button(Frame2, "Command5", QStringLiteral("复制指定月份数据"), 7560, 1500);
    Command6 = button(Frame2, "Command6", QStringLiteral("复制最新数据"), 7560, 1965);
    Command7 = button(Frame2, "Command7", QStringLiteral("打印开票单位数据"), 7560, 2430);

    Frame1 = ui::control<QGroupBox>(this, "Frame1", 60, 3060, 10320, 3300, QStringLiteral("排污数据"));
    picStatBox = new QWidget(Frame1);
    picStatBox->setObjectName(QStringLiteral("picStatBox"));
    ui::placeTwips(picStatBox, 120, 240, 10080, barHeight);
    cmdFirst = pictureButton(picStatBox, "cmdFirst", QStyle::SP_MediaSkipBackward, 0, 0);
    cmdPrevious = pictureButton(picStatBox, "cmdPrevious", QStyle::SP_MediaSeekBackward, 345, 0);
    lblStatus = ui::control<QLabel>(picStatBox, "lblStatus", 690, 0, 8400, barHeight);
    cmdNext = pictureButton(picStatBox, "cmdNext", QStyle::SP_MediaSeekForward, 9100, 0);
    cmdLast = pictureButton(picStatBox, "cmdLast", QStyle::SP_MediaSkipForward, 9440, 0);
    DataGrid2 = ui::control<ui::DataGrid>(Frame1, "DataGrid2", 120, 600, 10080, 1000);
    monthModel_ = new ui::RecordsetModel(this);
    monthModel_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });
    DataGrid2->installEventFilter(this);

    ListView1 = new QTreeWidget(Frame1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ui::placeTwips(ListView1, 120, 1680, 10080, 1500);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("当量编号"), QStringLiteral("当量名称"), QStringLiteral("当量级别"),
                                QStringLiteral("当量值"), QStringLiteral("当量类型")});
    ListView1->hide();

    Command8 = pictureButton(this, "Command8", QStyle::SP_DialogCloseButton, 10035, 6390);

    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(false);
    ui::placeTwips(sbStatusBar, 0, statusTop, clientWidth, barHeight);
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(sbStatusBar);
        panel->setObjectName(QStringLiteral("sbStatusBarPanel%1").arg(i + 1));
        panel->setMinimumWidth(ui::px(panelWidths[i]));
        sbStatusBar->addPermanentWidget(panel, i == 4 ? 0 : 1);
        panels_ << panel;
    }
    panels_[0]->setText(QStringLiteral("状态"));
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this,
            [this] { panels_[4]->setText(calendar::now().toString(QStringLiteral("HH:mm"))); });
    clock_->start(1000);
    panels_[4]->setText(calendar::now().toString(QStringLiteral("HH:mm")));

    for (auto [b, slot] :
         {std::pair{Command1, &frmKaiPiao::Command1_Click}, std::pair{Command2, &frmKaiPiao::Command2_Click},
          std::pair{Command3, &frmKaiPiao::Command3_Click}, std::pair{Command4, &frmKaiPiao::Command4_Click},
          std::pair{cmdFirst, &frmKaiPiao::cmdFirst_Click}, std::pair{cmdPrevious, &frmKaiPiao::cmdPrevious_Click},
          std::pair{cmdNext, &frmKaiPiao::cmdNext_Click}, std::pair{cmdLast, &frmKaiPiao::cmdLast_Click},
          std::pair{Command5, &frmKaiPiao::Command5_Click}, std::pair{Command6, &frmKaiPiao::Command6_Click},
          std::pair{Command7, &frmKaiPiao::Command7_Click}, std::pair{Command8, &frmKaiPiao::Command8_Click}})
        connect(b, &QPushButton::clicked, this, slot);
    connect(DataGrid2, &ui::DataGrid::buttonClick, this, &frmKaiPiao::ComputeFeeOrToggle);
    connect(DataGrid2, &ui::DataGrid::afterColUpdate, this, &frmKaiPiao::RecalcAfterEdit);
    connect(DataGrid3, &ui::DataGrid::buttonClick, this, &frmKaiPiao::ToggleMonthFlag);
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { PickEquivalent(); });

    ui::centreOnOwner(this);
    Form_Load();
}

frmKaiPiao::~frmKaiPiao()
{
    unloadOnce();
    for (ui::DataGrid* g : {DataGrid1, grdDataGrid, DataGrid2, DataGrid3})
        g->setRecordsetModel(nullptr);
    for (ui::RecordsetModel* m : {enterpriseModel_, assignmentModel_, billingModel_, monthModel_})
        m->setRecordset(nullptr);
}

QString frmKaiPiao::panelText(int panel) const
{
    return panels_.value(panel - 1) ? panels_[panel - 1]->text() : QString();
}

void frmKaiPiao::Command8_Click()
{
    close();
}

void frmKaiPiao::Form_Resize()
{
    // The bar stands in a frame of its own, which grows with it.
    if (const auto statusWidth = navigation::fitRecordBar(this, 2000, lblStatus, cmdNext, cmdLast))
        picStatBox->resize(ui::px(*statusWidth + 700 + 340 + 345), picStatBox->height());
}

void frmKaiPiao::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    Form_Resize();
}

void frmKaiPiao::Form_Unload()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    try {
        if (DataGrid2->visibleRow() >= 0)
            writePendingMonthRow();
        if (DataGrid3->visibleRow() >= 0)
            writePendingBillingRow();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}
