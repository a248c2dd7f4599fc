// The workbench's loading, and the two commands that make the operating month's discharge-data file
// anew: from another month's file or from the template.
#include "qelv/assessment/frmKaiPiao.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "platform/settings/settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/field_text.h"
#include "qelv/assessment/workbench_common.h"
#include "qelv/core/program_data.h"
#include "qelv/core/status_panels.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"

#include <QTreeWidget>

using workbench::monthFilePath;

// Fills the pick list, shows the notices that settings ask for, and may copy the template over the
// month's file. It makes sure the year's billing file exists, opens the enterprises with their
// pollutant rows related by DanWeiBianHao, and binds the grid. The move handlers are connected
// before moveFirst, so the first move already runs them.
void frmKaiPiao::Form_Load()
{
    try {
        {
            // Kept in its own block so the equivalents file is closed before the enterprises file
            // is opened.
            db::Connection dl(db::DataFile{QString::fromLatin1(dataFiles::specialEquivalents)});
            auto rs = dl.openRecordset(QStringLiteral("select * from dl"), {}, db::LockType::ReadOnly);
            for (; !rs->isEOF(); rs->moveNext()) {
                QStringList texts;
                // Each row gives exactly five texts, one per list column. PickEquivalent takes the
                // one at index 3.
                for (int f = 0; f < 5; ++f) {
                    const QVariant v = rs->value(f);
                    // A list item's text cannot be Null: such a row ends the load here.
                    if (v.isNull())
                        throw platform::Error(QStringLiteral("无效使用 Null"));
                    texts << ui::fieldText(v);
                }
                new QTreeWidgetItem(ListView1, texts);
            }
        }

        // Neither notice resets ModifyDataGS, so the notice repeats on every load while the
        // setting stays "1" or "2".
        const QString gs = settings::get(QStringLiteral("ModifyDataGS"), QStringLiteral("0"));
        if (gs == QLatin1String("1"))
            ui::inform(QStringLiteral("添加了新的污染物，请重新创建数据库！然后复制最新数据！"), this);
        else if (gs == QLatin1String("2"))
            ui::inform(QStringLiteral("修改了污染物公司，必须重新创建数据库！然后复制最新数据！"), this);

        if (settings::get(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0")) == QLatin1String("1")) {
            if (ui::askYesNo(QStringLiteral("单位污染物已修改过，是否自动复制最新数据！"),
                             QString::fromUtf8(ui::appTitle), this))
                files::copy(files::dataFile(QString::fromLatin1(dataFiles::dischargeTemplate)),
                            monthFilePath(session().workMonth));
            // The flag is cleared whether the answer was yes or no, so each change is asked about
            // once.
            settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0"));
        }

        // The year's billing file is made sure of before the grids are bound and moved.
        billingControl::ensureYearFile(programData(), session().workMonth.year());

        conn_ = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        pair_ = std::make_unique<db::RelatedRecordsets>(
            *conn_,
            db::Relation{.parentSql = QStringLiteral("select * from dw Order By DanWeiBianHao"),
                         .childSql = QStringLiteral("select * from dwwrw Order By WuRanWuBianHao"),
                         .parentKey = QStringLiteral("DanWeiBianHao"),
                         .childKey = QStringLiteral("DanWeiBianHao")});
        // Errors raised while the related rows move are shown in this window rather than thrown.
        pair_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });
        connect(&pair_->parent(), &db::Recordset::moveComplete, this, [this] { adoPrimaryRS_MoveComplete(); });
        connect(&pair_->child(), &db::Recordset::moveComplete, this, [this] { ad_MoveComplete(); });
        enterpriseModel_->setRecordset(&pair_->parent());
        DataGrid1->setRecordsetModel(enterpriseModel_);

        // With an empty register, RefreshMonthRow and moveFirst are skipped, and only the status
        // panels are filled.
        if (pair_->parent().recordCount() == 0) {
            ui::inform(QStringLiteral("请初始化软件!"), this);
        } else {
            RefreshMonthRow();
            pair_->parent().moveFirst();
        }

        statusPanels::showSession(session(), panels_[1], panels_[2], panels_[3]);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// A pending grid edit and any open record edit are dropped first, so nothing is written over the
// new file once it is in place. If the copy throws, the grid is neither unbound nor refreshed, and
// ModifyDataDWWRW stays set.
void frmKaiPiao::replaceMonthFile(const QString& from)
{
    // The figures about to be replaced are not written; the copy goes beside the month's file and
    // over it in one step, so a copy that fails leaves the month's file as it was.
    DataGrid2->discardEdit();
    // cancelUpdate is called only while the row is being edited or added.
    if (monthRs_ && monthRs_->editMode() != db::EditMode::None)
        monthRs_->cancelUpdate();
    db::copyDatabase(from, monthFilePath(session().workMonth));
    unbindMonthGrid();
    RefreshMonthRow();
    // The month's file now comes from a copy, so the load no longer offers to copy the template.
    settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0"));
}

// Asks for a YYYY-MM month. An empty answer does nothing. The operating month itself is refused,
// and a month with no data file falls back to the template.
void frmKaiPiao::Command5_Click()
{
    try {
        const QString answer =
            ui::inputBox(QStringLiteral("输入年月，格式为YYYY-MM！"), QStringLiteral("输入年月"), QString(), this);
        if (answer.isEmpty())
            return;
        const QDate month = convert::toDate(answer);
        // Only the year and month are compared, so any day in the operating month counts as that
        // month.
        if (month.year() == session().workMonth.year() && month.month() == session().workMonth.month()) {
            ui::inform(QStringLiteral("输入的年月就是操作月份，不能复制到它自己！"), this);
            return;
        }
        const QString source = files::dataFile(dataFiles::monthData(month));
        replaceMonthFile(files::exists(source) ? source
                                               : files::dataFile(QString::fromLatin1(dataFiles::dischargeTemplate)));
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Always takes the template, whatever other months hold.
void frmKaiPiao::Command6_Click()
{
    try {
        replaceMonthFile(files::dataFile(QString::fromLatin1(dataFiles::dischargeTemplate)));
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}
