#include "tests/collection/collection_fixture.h"

#include "platform/convert/currency.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "qelv/core/Module1.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/collection_document.h"
#include "qelv/domain/collection_invoices.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QFile>

namespace collectionTests {

QStringList pickerColumns()
{
    // The picker's columns are the document's field names, so standardLayout, document and
    // makeCollectionPrintFile all follow whatever collectionDocument lists.
    return collectionDocument::fieldNames();
}

void makeCollectionPrintFile(const QString& path, const QStringList& columns)
{
    // QFile::copy does not overwrite an existing destination, so any earlier file is removed
    // first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(fixtures::shippedDir() + QStringLiteral("/Data/") + dataFiles::blankDatabase, path));
    // Gives the owner read and write on the copy, whatever permissions it carried over from the
    // shipped file, so the table can be created in it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db::Connection print;
    print.openPath(path);
    QList<db::ColumnDef> defs;
    db::ColumnDef key;
    // The key column comes first and is 50 wide; each picker column follows 100 wide, so n columns
    // give a WTDW of n + 1 columns.
    key.name = QStringLiteral("DanWeiBianHao");
    key.size = 50;
    defs << key;
    for (const QString& c : columns) {
        db::ColumnDef def;
        def.name = c;
        def.size = 100;
        defs << def;
    }
    print.createTable(QStringLiteral("WTDW"), defs);
}

void CollectionMonth::SetUp()
{
    fixtures::ProgramFolderTest::SetUp();
    // printFile names the month's print file from workMonth, and invoice dates both the billing
    // row and the ledger row with invoiceDate.
    session.workMonth = QDate(2003, 3, 1);
    session.invoiceDate = QDate(2003, 3, 5);
    session.userName = QStringLiteral("张三");
    session.payee.name = QStringLiteral("县环保局");
    session.payee.account = QStringLiteral("03-123456789");
    session.payee.bank = QStringLiteral("农行");
    session.payee.collectionId = QStringLiteral("4321");
    // Late fees start off; a test that checks ledger marks turns them on before it opens a window.
    session.lateFee.on = false;
    // Creates the 2003 billing file that enterprise and invoice write into; the year is fixed, as
    // it is in billingFile.
    billingControl::ensureYearFile(programData(), 2003);
    // The template must exist because document copies it into the month's print file; a failed
    // assert ends SetUp here.
    ASSERT_TRUE(QFile::exists(folder->data(QString::fromLatin1(dataFiles::collectionTemplate))));
    pm22 = std::make_unique<Pm22StandIn>(folder->path());
    pm22->install();
}

void CollectionMonth::openWindowsUnderIt()
{
    // Windows created after this call work under the session handed to Module1 here, so a test
    // sets lateFee and the other fields before it calls this.
    Module1::setSession(session);
}

void CollectionMonth::TearDown()
{
    pm22.reset();
    fixtures::ProgramFolderTest::TearDown();
}

void CollectionMonth::enterprise(const QString& number, const QString& name, const QVariant& account,
                                 const QVariant& agreement, const QString& bank)
{
    {
        // Each block scopes its connection, so the register, billing and ledger files are never
        // held open together.
        db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        dw.execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng, KaiHuYingHang, ZhangHao, "
                                  "WeiTuoXieYiHao) values (?, ?, ?, ?, ?)"),
                   {number, name, bank, account, agreement});
    }
    {
        db::Connection billing(db::DataFile{dataFiles::billing(2003)});
        // Gives the enterprise the 2003 billing row that invoice later updates.
        billingControl::ensureRow(billing, number);
    }
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    // Gives the enterprise its late-fee ledger table, which invoice and ledgerNumbers address
    // through tableName.
    lateFeeLedger::ensure(ledgers, number);
}

void CollectionMonth::invoice(const QString& enterprise, const QVariant& number, const char* amount,
                              const QString& capitals, bool ledgerRow)
{
    const QDate date = session.invoiceDate;
    {
        db::Connection billing(db::DataFile{dataFiles::billing(2003)});
        // Writes March's columns of the billing row: M3 set to 1, M3P the number, M3M the amount,
        // M3CM the capitals, M3DATE the date. The month is fixed at 3 whatever workMonth holds,
        // and if enterprise was never called for this number no row matches and nothing is
        // written.
        billing.execute(QStringLiteral("update KPKZK set M3 = 1, M3P = ?, M3M = ?, M3CM = ?, M3DATE = ?, M3MD = 0 "
                                       "where DanWeiBianHao = ?"),
                        {number, QVariant::fromValue(convert::Currency::fromText(QString::fromLatin1(amount))),
                         capitals, date, enterprise});
    }
    // With ledgerRow false the invoice exists only in the billing row, so a test can stage an
    // invoice that its ledger lacks.
    if (!ledgerRow)
        return;
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    // Adds a ledger row whose invoice amount and collected amount both equal amount, each parsed
    // into a Currency, with DaoZhangQingKuang 0, no DaoZhangRiQi and PiaoJuLeiXing 0. The print
    // tests read that PiaoJuLeiXing 0 as unmarked.
    ledgers.execute(QStringLiteral("insert into %1 (KaiPiaoRiQi, FaPiaoBianHao, FaPiaoJinE, ShouFeiJinE, "
                                   "DaoZhangQingKuang, DaoZhangRiQi, PiaoJuLeiXing, ZNJYiShou) "
                                   "values (?, ?, ?, ?, 0, NULL, 0, 0)")
                        .arg(db::quoteIdentifier(lateFeeLedger::tableName(enterprise))),
                    {date, number, QVariant::fromValue(convert::Currency::fromText(QString::fromLatin1(amount))),
                     QVariant::fromValue(convert::Currency::fromText(QString::fromLatin1(amount)))});
}

void CollectionMonth::layoutPaper(const QVariant& paperWidth, const QVariant& paperHeight, const QVariant& pictureWidth,
                                  const QVariant& pictureHeight, const QVariant& gap)
{
    db::Connection layout(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
    // Clears the table first so the paper row is replaced rather than added; an invalid paperWidth
    // leaves wtPaperSize empty.
    layout.execute(QStringLiteral("delete from wtPaperSize"));
    if (paperWidth.isValid())
        layout.execute(QStringLiteral("insert into wtPaperSize (PaperWidth, Paperheigth, PictureWidth, PictureHeigth, "
                                      "JianXi) values (?, ?, ?, ?, ?)"),
                       {paperWidth, paperHeight, pictureWidth, pictureHeight, gap});
}

void CollectionMonth::layoutRows(const QList<LayoutRow>& rows)
{
    db::Connection layout(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
    // Replaces every layout row; an empty list leaves wt empty.
    layout.execute(QStringLiteral("delete from wt"));
    for (const LayoutRow& r : rows)
        layout.execute(QStringLiteral("insert into wt (ID, Name, ZiDuanBiaoQian, \"Left\", Top, Width, Height, "
                                      "FontSize, Align) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {r.id, r.name, r.kind, r.left, r.top, r.width, r.height, r.fontSize, r.align});
}

void CollectionMonth::standardLayout()
{
    // 17600 by 10000 is the 176 by 100 mm paper described for the standard layout, on a 16800 by
    // 9600 picture with a gap of 300.
    layoutPaper(17600, 10000, 16800, 9600, 300);
    QList<LayoutRow> rows;
    const QStringList columns = pickerColumns();
    // Row i starts at (1000, 1000) and steps 600 right and 300 down per column; the third column,
    // for example, sits at (2200, 1600). Every row is 2000 by 500 with the default font size and
    // alignment.
    for (int i = 0; i < columns.size(); ++i)
        rows << LayoutRow{i, columns[i], QStringLiteral("字段"), 1000.0 + 600 * i, 1000.0 + 300 * i, 2000, 500};
    layoutRows(rows);
}

void CollectionMonth::document(const QString& enterprise, const QString& name, const QString& number,
                               const QString& password)
{
    // The template is copied only for the month's first document; later calls add rows to the same
    // file.
    if (!QFile::exists(printFile())) {
        ASSERT_TRUE(QFile::copy(folder->data(QString::fromLatin1(dataFiles::collectionTemplate)), printFile()));
    }
    QStringList columns{QStringLiteral("DanWeiBianHao")};
    columns << pickerColumns();
    QVariantList values;
    // Fills one value per column in order. The key, number, name and password columns take the
    // arguments, and every other column takes its own name with a suffix, so each column's text is
    // distinct.
    for (const QString& c : columns) {
        if (c == QLatin1String("DanWeiBianHao"))
            values << enterprise;
        else if (c == QStringLiteral("委托号码"))
            values << number;
        else if (c == QStringLiteral("付款人单位"))
            values << name;
        else if (c == QStringLiteral("委托密码"))
            values << password;
        else
            values << c + QStringLiteral("值");
    }
    // Quotes every column name because the picker's names are not plain identifiers, and binds the
    // values through one placeholder per column.
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << db::quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    db::Connection print;
    print.openPath(printFile());
    print.execute(QStringLiteral("insert into WTDW (%1) values (%2)").arg(quoted.join(','), marks.join(',')), values);
    // Beside it, as generation keeps it, the invoice it is made from: the billing row's, when the
    // enterprise has one of that number.
    db::Connection billing;
    billing.openPath(billingFile());
    // Reads the invoice the enterprise's billing row holds for the work month. It is written
    // beside the document only when its number equals the document's number, so a document given
    // another number has no invoice beside it.
    const auto made = collectionInvoices::billed(billing, enterprise, session.workMonth.month());
    if (made && made->number == number)
        collectionInvoices::write(print, *made);
}

QString CollectionMonth::printFile() const
{
    // Derived from workMonth, so a test that changes the month reads and writes a different print
    // file.
    return folder->data(dataFiles::monthCollections(session.workMonth));
}

QString CollectionMonth::billingFile() const
{
    // Always the 2003 billing file, whatever month the session holds.
    return folder->data(dataFiles::billing(2003));
}

QString CollectionMonth::ledgerFile() const
{
    return folder->data(QString::fromLatin1(dataFiles::lateFeeLedgers));
}

namespace {
QString text(const QVariant& v)
{
    // Null becomes the text NULL, so a test can tell a Null column from one that holds text.
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}
} // namespace

std::vector<std::map<QString, QString>> CollectionMonth::documents() const
{
    std::vector<std::map<QString, QString>> out;
    db::Connection print;
    print.openPath(printFile());
    // Ordering by rowid returns the rows in insertion order, the order document wrote them; the
    // recordset is opened read-only.
    auto rs = print.openRecordset(QStringLiteral("select * from WTDW order by rowid"), {}, db::LockType::ReadOnly);
    for (; !rs->isEOF(); rs->moveNext()) {
        std::map<QString, QString> row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row[rs->fieldName(i)] = text(rs->value(i));
        out.push_back(row);
    }
    return out;
}

QString CollectionMonth::billing(const QString& enterprise, const QString& column) const
{
    // column and enterprise are pasted into the SQL text, so column may be any expression over
    // KPKZK; the probe's single value goes through text.
    return text(fixtures::probe(
        billingFile(), QStringLiteral("select %1 from KPKZK where DanWeiBianHao = '%2'").arg(column, enterprise)));
}

QStringList CollectionMonth::ledgerNumbers(const QString& enterprise) const
{
    db::Connection ledgers;
    ledgers.openPath(ledgerFile());
    QStringList out;
    // Addresses the ledger table through the same tableName that ensure and invoice use, and reads
    // it in insertion order.
    auto rs = ledgers.openRecordset(QStringLiteral("select FaPiaoBianHao from %1 order by rowid")
                                        .arg(db::quoteIdentifier(lateFeeLedger::tableName(enterprise))),
                                    {}, db::LockType::ReadOnly);
    for (; !rs->isEOF(); rs->moveNext())
        out << text(rs->value(0));
    return out;
}

} // namespace collectionTests
