#include "qelv/frame/enterprise_renumbering.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"
#include "qelv/domain/month_enterprises.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace enterpriseRenumbering {

namespace {

const QString mainSchema = QStringLiteral("main");
const QString ledgerSchema = QStringLiteral("qelv_znj");
// The record of a change decided and perhaps not yet made in every billing file (part of the
// register's layout, see data_layouts.h).
const QString unfinishedTable = QString::fromLatin1(monthEnterprises::unfinishedRenumberings);
const QString renumbering = QStringLiteral("修改");
const QString removal = QStringLiteral("删除");

// A change as its record keeps it.
struct Change {
    qint64 id = 0; // the record's row
    QString kind; // renumbering or removal
    QString oldNumber;
    QString newNumber; // empty for a removal
    QList<int> years; // the billing files it changes
};

QString describeChange(const Change& change)
{
    return change.kind == removal
        ? QStringLiteral("删除单位 %1 的数据").arg(change.oldNumber)
        : QStringLiteral("修改单位编号（%1 改为 %2）").arg(change.oldNumber, change.newNumber);
}

// The ledger file attached to the register's connection for as long as the change lasts: the register,
// the assignments and the ledger then change in one transaction, so that they never disagree.
class AttachedLedgers {
public:
    explicit AttachedLedgers(db::Connection& enterprises)
        : conn_(enterprises)
    {
        conn_.attach(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)}, ledgerSchema);
    }
    ~AttachedLedgers()
    {
        try {
            conn_.detach(ledgerSchema);
        } catch (const std::exception&) {
            // The register's connection goes with the window; nothing stays attached beyond it.
            platform::warnDropped("renumbering: detaching the ledger file");
        }
    }
    AttachedLedgers(const AttachedLedgers&) = delete;
    AttachedLedgers& operator=(const AttachedLedgers&) = delete;

private:
    db::Connection& conn_;
};

// Data files with the change made in a transaction of each one's own, none committed yet. Each
// transaction holds its file's write lock from its start: no other program writes the file meanwhile,
// so what the change checked stays true until it is committed. Those not committed are rolled back
// when they go.
class OpenFiles {
public:
    OpenFiles() = default;
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;
    ~OpenFiles() = default;

    db::Connection& begin(const QString& name)
    {
        files_.push_back(std::make_unique<File>(name));
        return files_.back()->conn;
    }
    void commit()
    {
        for (const auto& f : files_)
            f->change.commit();
        files_.clear();
    }
    // Each file not committed is rolled back as it goes.
    void close() noexcept { files_.clear(); }

private:
    struct File {
        explicit File(const QString& name)
            : conn(db::DataFile{name}),
              change(conn)
        {
        }
        db::Connection conn;
        db::Transaction change;
    };
    std::vector<std::unique_ptr<File>> files_;
};

QString unfinished()
{
    return db::qualified(mainSchema, unfinishedTable);
}

QString yearList(const QList<int>& years)
{
    QStringList texts;
    for (int year : years)
        texts << QString::number(year);
    return texts.join(QLatin1Char(','));
}

QList<int> yearsOf(const QString& list)
{
    QList<int> years;
    for (const QString& text : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int year = text.toInt(&ok);
        if (!ok)
            throw platform::Error(QStringLiteral("记录中的年份“%1”不是数字。").arg(text));
        years << year;
    }
    return years;
}

// Records the change in the register's transaction that decides it; gives the record's row.
qint64 record(db::Connection& enterprises, const Change& change)
{
    enterprises.execute(QStringLiteral("insert into %1 (CaoZuo, YuanBianHao, XinBianHao, NianFen) values (?, ?, ?, ?)")
                            .arg(unfinished()),
                        {change.kind, change.oldNumber, change.newNumber, yearList(change.years)});
    return enterprises.scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
}

void forget(db::Connection& enterprises, qint64 id)
{
    enterprises.execute(QStringLiteral("delete from %1 where ID = ?").arg(unfinished()), {id});
}

std::vector<Change> recorded(db::Connection& enterprises)
{
    std::vector<Change> changes;
    if (!enterprises.tableExists(unfinishedTable, false, mainSchema))
        return changes;
    auto rows = enterprises.openRecordset(
        QStringLiteral("select ID, CaoZuo, YuanBianHao, XinBianHao, NianFen from %1 order by ID").arg(unfinished()), {},
        db::LockType::ForwardOnly);
    for (; !rows->isEOF(); rows->moveNext()) {
        Change c;
        c.id = rows->value(0).toLongLong();
        c.kind = rows->value(1).toString();
        c.oldNumber = rows->value(2).toString();
        c.newNumber = rows->value(3).toString();
        if (c.kind != renumbering && c.kind != removal)
            throw platform::Error(QStringLiteral("%1 中有无法识别的未完成操作“%2”。").arg(unfinishedTable, c.kind));
        c.years = yearsOf(rows->value(4).toString());
        changes.push_back(c);
    }
    return changes;
}

// The change in one billing file. It touches only the rows that still carry the number it replaces,
// so repeated on a file done already it leaves the file as it is.
void changeBilling(db::Connection& billing, const Change& change)
{
    if (change.kind == removal)
        billing.execute(QStringLiteral("delete from KPKZK where DanWeiBianHao=?"), {change.oldNumber});
    else
        billing.execute(QStringLiteral("Update KPKZK Set DanWeiBianHao=? where DanWeiBianHao=?"),
                        {change.newNumber, change.oldNumber});
}

bool sameNumber(db::Connection& conn, const QString& a, const QString& b)
{
    return conn.scalar(QStringLiteral("SELECT ? = ? COLLATE NOCASE"), {a, b}).toBool();
}

// Refuses a number that the register or the ledger file already carries, or under which one of the
// enterprise's discharge tables would have another enterprise's table's name.
void checkFree(db::Connection& enterprises, const QString& oldNumber, const QString& number)
{
    if (!enterprises.scalar(QStringLiteral("select 1 from main.dw where DanWeiBianHao = ?"), {number}).isNull())
        throw Refused(QStringLiteral("单位编号 %1 已被其他单位使用。").arg(number));
    if (lateFeeLedger::exists(enterprises, number, ledgerSchema))
        throw Refused(QStringLiteral("%1 中已有滞纳金表 %2。")
                          .arg(QString::fromLatin1(dataFiles::lateFeeLedgers), lateFeeLedger::tableName(number)));
    try {
        discharge::refuseSharedTables(enterprises, oldNumber, number);
    } catch (const discharge::SharedTable& e) {
        throw Refused(e.description());
    }
}

// The change in the register, the assignments and the ledger file.
void changeRegister(db::Connection& enterprises, const Change& change, bool caseOnly)
{
    const lateFeeLedger::File ledgers{enterprises, ledgerSchema};
    if (change.kind == removal) {
        enterprises.execute(QStringLiteral("delete from main.DWWRW where DanWeiBianHao=?"), {change.oldNumber});
        lateFeeLedger::removeEnterprise(ledgers, change.oldNumber);
        return;
    }
    const QVariantList numbers{change.newNumber, change.oldNumber};
    enterprises.execute(QStringLiteral("Update main.dw Set DanWeiBianHao=? where DanWeiBianHao=?"), numbers);
    enterprises.execute(QStringLiteral("Update main.DWWRW Set DanWeiBianHao=? where DanWeiBianHao=?"), numbers);
    lateFeeLedger::renumberEnterprise(ledgers, change.oldNumber, change.newNumber, caseOnly);
}

// Makes the change in the steps that enterprise_renumbering.h describes.
void makeChange(db::Connection& enterprises, Change change, bool caseOnly)
{
    const bool checksNumber = change.kind == renumbering && !caseOnly;
    OpenFiles held;
    try {
        for (int year : change.years) {
            const QString name = dataFiles::billing(year);
            try {
                db::Connection& billing = held.begin(name);
                if (checksNumber && billingControl::hasRow(billing, change.newNumber))
                    throw Refused(QStringLiteral("%1 中已有单位编号 %2 的收费记录。").arg(name, change.newNumber));
                changeBilling(billing, change);
            } catch (const Refused&) {
                throw;
            } catch (const std::exception& e) {
                throw platform::Error(QStringLiteral("%1：%2").arg(name, platform::describe(e)));
            }
        }
        db::inTransaction(enterprises, [&] {
            if (checksNumber)
                checkFree(enterprises, change.oldNumber, change.newNumber);
            changeRegister(enterprises, change, caseOnly);
            change.id = record(enterprises, change);
        });
    } catch (const Refused&) {
        throw;
    } catch (const std::exception& e) {
        const QString what = change.kind == removal ? QStringLiteral("删除单位数据") : QStringLiteral("修改单位编号");
        throw platform::Error(QStringLiteral("%1未完成，没有修改任何文件：%2").arg(what, platform::describe(e)));
    }
    // Decided: from here on the change is completed, now or when the program next starts.
    try {
        held.commit();
        forget(enterprises, change.id);
    } catch (const std::exception&) {
        held.close();
        completeUnfinished(enterprises);
    }
}

} // namespace

void renumber(db::Connection& enterprises, const QString& oldNumber, const QString& newNumber)
{
    if (newNumber.trimmed().isEmpty())
        throw Refused(QStringLiteral("单位编号不能为空。"));
    if (newNumber == oldNumber)
        return;
    completeUnfinished(enterprises);
    const AttachedLedgers attached(enterprises);
    const bool caseOnly = sameNumber(enterprises, oldNumber, newNumber);
    // Checked here first so that a number another enterprise carries is refused as that, before the
    // billing files are asked; checked again under the register's write lock.
    if (!caseOnly)
        checkFree(enterprises, oldNumber, newNumber);
    makeChange(enterprises,
               Change{0, renumbering, oldNumber, newNumber, billingControl::yearFilesPresent(programData())}, caseOnly);
}

void removeData(db::Connection& enterprises, const QString& number)
{
    completeUnfinished(enterprises);
    const AttachedLedgers attached(enterprises);
    makeChange(enterprises, Change{0, removal, number, QString(), billingControl::yearFilesPresent(programData())},
               false);
}

void completeUnfinished(db::Connection& enterprises)
{
    for (const Change& change : recorded(enterprises)) {
        try {
            for (int year : change.years) {
                // A file gone since holds no number any more.
                const QString path = files::dataFile(dataFiles::billing(year));
                if (!files::exists(path))
                    continue;
                try {
                    db::Connection billing;
                    billing.openPath(path);
                    db::inTransaction(billing, [&] { changeBilling(billing, change); });
                } catch (const std::exception& e) {
                    throw platform::Error(
                        QStringLiteral("%1：%2").arg(dataFiles::billing(year), platform::describe(e)));
                }
            }
            forget(enterprises, change.id);
        } catch (const std::exception& e) {
            const QString done = change.kind == removal ? QStringLiteral("单位污染物和滞纳金表")
                                                        : QStringLiteral("单位目录、单位污染物和滞纳金表");
            throw Unfinished(QStringLiteral("%1已在%2中完成，开票控制表还没有全部改完：%3\n"
                                            "下次启动程序或打开“修改单位编号”窗口时会自动改完。")
                                 .arg(describeChange(change), done, platform::describe(e)));
        }
    }
}

void completeUnfinished()
{
    const QString path = files::dataFile(QString::fromLatin1(dataFiles::enterprises));
    if (!files::exists(path))
        return;
    db::Connection enterprises;
    enterprises.openPath(path);
    completeUnfinished(enterprises);
}

} // namespace enterpriseRenumbering
