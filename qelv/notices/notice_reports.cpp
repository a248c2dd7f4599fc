/*
 * Defines and prints the notice window's two A4 reports. The a4 and rule helpers give every report
 * the same page setup and full-width lines, and each report constructor stacks a group header, a
 * detail section and a group footer. renderOver first checks that the month's notice print file
 * exists. It then opens the file, relates each tzdw row to its child rows through DanWeiBianHao,
 * and renders the layout over them. printReport wraps a render function in a printRun request and
 * keeps a progress box up while the run lasts.
 */
#include "qelv/notices/notice_reports.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/files/files.h"
#include "platform/report/report_data.h"
#include "qelv/core/error_sink.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/core/program_data.h"
#include "qelv/core/report_controls.h"
#include "qelv/domain/data_files.h"

#include <memory>

namespace notices {

namespace {

using report::Alignment;
using report::Control;
using report::ControlKind;
using report::Section;
using report::SectionKind;
using reportControls::label;
using reportControls::textBox;

// 11906 paper width minus the two margins of 1000 set in a4; change them together.
constexpr double pageWidth = 9906; // A4 less two margins of 1000

Control rule(const char* name, double top)
{
    // A line of zero height spanning the full printable width, from 0 to pageWidth.
    return reportControls::placed(ControlKind::Line, name, 0, top, pageWidth, 0);
}

void a4(report::Report& r, const QString& title)
{
    r.title = title;
    r.paper = QSizeF(11906, 16838);
    r.orientation = report::Orientation::Portrait;
    r.width = pageWidth;
    r.leftMargin = r.rightMargin = 1000;
    r.topMargin = r.bottomMargin = 1000;
    r.font = report::Font{report::printFontFamily(), 10.5, false};
}

QString noticeFile(const QDate& month)
{
    const QString path = files::dataFile(dataFiles::monthNotices(month));
    // Throws db::Error naming the full path. renderOver ignores the returned path and calls this
    // only for the check.
    if (!files::exists(path))
        throw db::Error(QStringLiteral("找不到文件“%1”。").arg(path));
    return path;
}

report::Document renderOver(const QDate& month, const report::Report& layout, const QString& childSql)
{
    // The result is discarded; this is called only so that a missing file throws before a
    // connection is opened.
    noticeFile(month);
    db::Connection print(db::DataFile{dataFiles::monthNotices(month)});
    // Master rows are ordered by enterprise number. childSql takes one parameter, and
    // DanWeiBianHao is the field that links it to the master row.
    report::RelatedQueries rows(print, QStringLiteral("select * from tzdw Order by DanWeiBianHao"), childSql,
                                QStringLiteral("DanWeiBianHao"));
    return layout.render(rows);
}

printRun::Outcome printReport(QWidget* window, const QDate& month, const QList<QWidget*>& commands,
                              const QString& progressText, std::function<report::Document(const QDate&)> render)
{
    // Closed however the run ends.
    std::unique_ptr<frmMsgBox> progress(new frmMsgBox(window));
    progress->showText(progressText);
    printRun::Request request;
    request.paper = {1, QStringLiteral("UserDefine"), 2700, 2100, 9};
    // The print run calls the same existence check itself. Both lambdas copy month and render, so
    // they do not depend on this frame.
    request.check = [month] { noticeFile(month); };
    request.render = [month, render] { return render(month); };
    request.showPrintDialog = false;
    // The int argument is ignored and the fixed text is shown again. The lambda holds the local
    // progress pointer by reference, so it is only usable while printRun::run executes here.
    request.progress = [&progress, progressText](int) { progress->setText(progressText); };
    request.window = window;
    request.commands = commands;
    request.errors = messageBoxSink(window);
    const printRun::Outcome outcome = printRun::run(request);
    // Closing happens on the normal return; if printRun::run throws, the unique_ptr still deletes
    // the box.
    progress->close();
    return outcome;
}

} // namespace

tzdw::tzdw()
{
    a4(*this, QStringLiteral("排污费缴纳通知单"));
    Control title = label("Label1", QStringLiteral("排污费缴纳通知单"), 0, 0, pageWidth, 500, Alignment::Centre);
    title.fontSize = 18;
    title.bold = true;
    Section& head = addSection(QStringLiteral("tzdw_Header"), SectionKind::GroupHeader, 2400);
    // Each tzdw row starts a new page, which gives one notice per page.
    head.newPageBefore = true;
    // The rows sit at tops 700, 1100 and 1550, with rules at 1950 and 2350 around the column
    // captions at 2000, all inside the 2400 height.
    head.controls = {
        title,
        textBox("DanWeiQuangCheng", "DanWeiQuangCheng", 0, 700, pageWidth, 300, Alignment::Left, true),
        textBox("YingJiaoKuang", "YingJiaoKuang", 0, 1100, pageWidth, 300, Alignment::Left, true),
        textBox("NianYueJiaoKuangMingXi", "NianYueJiaoKuangMingXi", 0, 1550, pageWidth, 300, Alignment::Centre),
        rule("Line1", 1950),
        label("Label2", QStringLiteral("序号"), 0, 2000, 900, 300, Alignment::Centre),
        label("Label3", QStringLiteral("项目"), 1000, 2000, 6400, 300),
        label("Label4", QStringLiteral("金额"), 7500, 2000, 2406, 300, Alignment::Right),
        rule("Line2", 2350),
    };
    // The x positions 0, 1000 and 7500 match the header captions, and 7500 + 2406 reaches
    // pageWidth.
    addSection(QStringLiteral("MX_Detail"), SectionKind::Detail, 360).controls = {
        textBox("序号", "序号", 0, 30, 900, 300, Alignment::Centre),
        textBox("项目", "项目", 1000, 30, 6400, 300, Alignment::Left, true),
        textBox("金额", "金额", 7500, 30, 2406, 300, Alignment::Right),
    };
    // Each text row is a caption 1800 wide at the left and a growing text box from 1900 to the
    // page edge.
    auto text = [](const char* name, const char* caption, const char* dataField, double top) {
        return std::vector<Control>{
            label(name, QString::fromUtf8(caption), 0, top, 1800, 300),
            textBox(dataField, dataField, 1900, top, pageWidth - 1900, 300, Alignment::Left, true)};
    };
    std::vector<Control> foot{rule("Line3", 60),
                              textBox("FaLvFaGui", "FaLvFaGui", 0, 150, pageWidth, 300, Alignment::Left, true)};
    // The six rows start at 600 and step by 400, so they sit at 600 through 2600; top ends at
    // 3000, the signature row goes at 3200, and the footer is 3600 high.
    double top = 600;
    const struct {
        const char *name, *caption, *field;
    } texts[] = {
        {"Label5", "缴款期限：", "JiaoKuangQiXian"},
        {"Label6", "开户银行：", "KaiHuiYinHang"},
        {"Label7", "账号：", "ZhangHao"},
        {"Label8", "收款单位：", "ShouKuanDanWei"},
        {"Label9", "联系电话：", "DianHua"},
        {"Label10", "异议：", "YiYi"},
    };
    for (const auto& t : texts) {
        for (Control& c : text(t.name, t.caption, t.field, top))
            foot.push_back(c);
        top += 400;
    }
    top += 200;
    foot.push_back(label("Label11", QStringLiteral("经办人："), 0, top, 1000, 300));
    foot.push_back(textBox("JingBanRen", "JingBanRen", 1000, top, 1800, 300, Alignment::Left, true));
    foot.push_back(label("Label12", QStringLiteral("校对人："), 3000, top, 1000, 300));
    foot.push_back(textBox("JiaoDuiRen", "JiaoDuiRen", 4000, top, 1800, 300, Alignment::Left, true));
    // 6400 + 3506 = 9906, so the notice date ends flush with the right edge.
    foot.push_back(textBox("TongZhiRiQi", "TongZhiRiQi", 6400, top, 3506, 300, Alignment::Right));
    addSection(QStringLiteral("tzdw_Footer"), SectionKind::GroupFooter, top + 400).controls = foot;
}

PaiWuMinXi::PaiWuMinXi()
{
    a4(*this, QStringLiteral("排污情况明细表"));
    // The heading is a text box bound to the tzdw row, so each sheet carries its own month text.
    Control title = textBox("NianYueQiKuangMingXi", "NianYueQiKuangMingXi", 0, 0, pageWidth, 500, Alignment::Centre);
    title.fontSize = 16;
    title.bold = true;
    Section& head = addSection(QStringLiteral("tzdw_Header"), SectionKind::GroupHeader, 1450);
    head.newPageBefore = true;
    head.controls = {
        title,
        label("Label1", QStringLiteral("单位名称："), 0, 650, 1300, 300),
        textBox("DanWeiQuangCheng", "DanWeiQuangCheng", 1300, 650, 6000, 300, Alignment::Left, true),
        label("Label2", QStringLiteral("编号："), 7400, 650, 800, 300),
        textBox("DanWeiBianHao", "DanWeiBianHao", 8200, 650, 1706, 300),
        rule("Line1", 1030),
        label("Label3", QStringLiteral("排污口"), 0, 1080, 900, 300, Alignment::Centre),
        label("Label4", QStringLiteral("污染物名称"), 1000, 1080, 2200, 300),
        label("Label5", QStringLiteral("污染物数据"), 3300, 1080, 6606, 300),
        rule("Line2", 1420),
    };
    addSection(QStringLiteral("WuRanWuMingXi_Detail"), SectionKind::Detail, 360).controls = {
        textBox("PaiWuKou", "PaiWuKou", 0, 30, 900, 300, Alignment::Centre),
        textBox("WuRanWuMingCheng", "WuRanWuMingCheng", 1000, 30, 2200, 300, Alignment::Left, true),
        textBox("WuRanWuShuJu", "WuRanWuShuJu", 3300, 30, 6606, 300, Alignment::Left, true),
    };
    // The footer only closes each sheet with a rule.
    addSection(QStringLiteral("tzdw_Footer"), SectionKind::GroupFooter, 120).controls = {rule("Line3", 60)};
}

report::Document renderNotices(const QDate& month)
{
    // MX lines come back in ascending ID order, which keeps them in the order they were inserted.
    return renderOver(month, tzdw(), QStringLiteral("select * from MX where DanWeiBianHao = ? Order by ID ASC"));
}

report::Document renderPollutantDetails(const QDate& month)
{
    // Detail rows are grouped by outlet.
    return renderOver(month, PaiWuMinXi(),
                      QStringLiteral("select * from WuRanWuMingXi where DanWeiBianHao = ? Order By PaiWuKou ASC"));
}

printRun::Outcome PrintNotices(QWidget* window, const QDate& month, const QList<QWidget*>& commands)
{
    return printReport(window, month, commands, QStringLiteral("正在打印通知..."), renderNotices);
}

printRun::Outcome PrintPollutantDetails(QWidget* window, const QDate& month, const QList<QWidget*>& commands)
{
    return printReport(window, month, commands, QStringLiteral("正在打印排污明细..."), renderPollutantDetails);
}

} // namespace notices
