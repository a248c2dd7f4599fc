// A data file that a later version of the program made (a layout newer than this program knows) under
// every command that replaces, copies over, empties or deletes a data file, or makes one as a copy of
// another: the command is refused with the message of the runs, naming the file, and every file of the
// data folder is byte for byte as it was (the template of the file too, and no file is made).
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/layouts.h"
#include "platform/error/error.h"
#include "platform/settings/settings.h"
#include "platform/ui/dialogs.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/assessment/fee_list.h"
#include "qelv/assessment/frmKaiPiao.h"
#include "qelv/collection/collection_print_file.h"
#include "qelv/collection/frmWt.h"
#include "qelv/core/Module1.h"
#include "qelv/core/compaction.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/data_layouts.h"
#include "qelv/frame/enterprise_renumbering.h"
#include "qelv/frame/frmDW.h"
#include "qelv/invoicing/invoice_print_db.h"
#include "qelv/notices/frmCSTZ.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QDate may2003(2003, 5, 1);

QString name(const char* fileName)
{
    return QString::fromLatin1(fileName);
}

class NewerDataFile;

// A command, the file made newer before it runs, and what the folder holds before that.
struct Command {
    const char* name;
    QString newer; // the data file made newer, by its name in the data folder
    std::function<void(NewerDataFile&)> prepare; // the files the command needs, of today's layout
    std::function<void(NewerDataFile&)> run; // runs it as the operator does
};

void PrintTo(const Command& c, std::ostream* os)
{
    *os << c.name;
}

class NewerDataFile : public fixtures::ProgramFolderTest, public ::testing::WithParamInterface<Command> {
public:
    QString data(const QString& fileName) const { return folder->data(fileName); }

    // Copies a shipped file into the data folder under a name of its kind.
    void shipped(const char* fileName, const QString& as) const { folder->copyShipped(name(fileName), as); }

    // Runs a function the way its window runs it: what it throws is what the operator is told.
    void attempt(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            said << platform::describe(e);
        }
    }

    // What the print files' rebuild asks before it throws generated documents away.
    printFiles::Confirm confirm()
    {
        return [this](const QString& question) {
            questions << question;
            return true;
        };
    }

    void rebuildInvoicePrintTables()
    {
        db::Connection layout(db::DataFile{name(dataFiles::printLayouts)});
        attempt([&] { invoicing::RebuildPrintTables(layout, may2003, confirm()); });
    }

    void rebuildCollectionPrintTables()
    {
        db::Connection layout(db::DataFile{name(dataFiles::printLayouts)});
        attempt([&] { collection::RebuildCollectionPrintTables(layout, may2003, confirm()); });
    }

    void buildDischargeTemplate()
    {
        db::Connection enterprises(db::DataFile{name(dataFiles::enterprises)});
        db::Connection pollutants(db::DataFile{name(dataFiles::pollutants)});
        attempt([&] { discharge::buildTemplate(enterprises, pollutants); });
    }

    void withEnterprises(const std::function<void(db::Connection&)>& f)
    {
        db::Connection enterprises(db::DataFile{name(dataFiles::enterprises)});
        attempt([&] { f(enterprises); });
    }

    QStringList said; // what the commands threw
    QStringList questions; // what the rebuilds asked
    // The workbench as the operator has it open, its loading done, before the file is made newer.
    std::unique_ptr<frmKaiPiao> workbench;

protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Module1::setStartupDefaults();
        Module1::changeSession([](Session& s) {
            s.workMonth = may2003;
            s.invoiceDate = QDate(2003, 5, 18);
            s.userName = QStringLiteral("张三");
        });
        // The operating year's billing file, which the windows would otherwise make as they open.
        shipped(dataFiles::billingTemplate, dataFiles::billing(2003));
    }
    void TearDown() override
    {
        workbench.reset();
        ProgramFolderTest::TearDown();
    }

    // Every file of the data folder with its bytes (the hidden marks of files in use apart).
    QMap<QString, QByteArray> dataFolder() const
    {
        QMap<QString, QByteArray> files;
        const QDir dir(folder->data());
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            files.insert(entry, fixtures::bytes(dir.filePath(entry)));
        return files;
    }

    // Makes the file state the version after today's, as a later version of the program leaves it.
    int makeNewer(const QString& fileName) const
    {
        const std::optional<dataFiles::Kind> kind = dataFiles::kindOf(fileName);
        EXPECT_TRUE(kind) << fileName.toStdString();
        const int version = dataLayouts::current(*kind) + 1;
        fixtures::exec(data(fileName), QStringLiteral("PRAGMA user_version = %1").arg(version));
        return version;
    }
};

TEST_P(NewerDataFile, IsRefusedWithTheRunsMessageAndNothingChanges)
{
    const Command& c = GetParam();
    if (c.prepare)
        c.prepare(*this);
    const int version = makeNewer(c.newer);
    const QString path = data(c.newer);
    const QMap<QString, QByteArray> before = dataFolder();
    ui::testing::clearShown();

    c.run(*this);

    QString message;
    try {
        db::refuseNewer(path, version, version - 1);
    } catch (const db::Error& e) {
        message = e.description();
    }
    const QStringList told = said + ui::testing::shownTexts();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const QString& t) { return t.contains(message); }))
        << "told: " << told.join(QStringLiteral(" | ")).toStdString() << "\nexpected: " << message.toStdString();
    EXPECT_TRUE(questions.isEmpty()) << "asked about a file it cannot replace: " << questions.join('|').toStdString();
    const QMap<QString, QByteArray> after = dataFolder();
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " changed";
}

const QString invoiceMonth = dataFiles::monthInvoices(may2003);
const QString collectionMonth = dataFiles::monthCollections(may2003);
const QString noticeMonth = dataFiles::monthNotices(may2003);
const QString feeListMonth = dataFiles::monthFeeList(may2003);
const QString dischargeMonth = dataFiles::monthData(may2003);

// The month's invoice file with a generated invoice in it.
void invoiceMonthWithInvoices(NewerDataFile& t)
{
    t.shipped(dataFiles::invoiceTemplate, invoiceMonth);
    fixtures::exec(t.data(invoiceMonth), QStringLiteral("INSERT INTO KPDW (DanWeiBianHao) VALUES ('0001');"
                                                        "INSERT INTO MX (ID, DanWeiBianHao) VALUES (1, '0001');"));
}

// The month's collection file with a generated document in it.
void collectionMonthWithDocuments(NewerDataFile& t)
{
    t.rebuildCollectionPrintTables();
    fixtures::exec(t.data(collectionMonth), QStringLiteral("INSERT INTO WTDW (DanWeiBianHao) VALUES ('0001');"));
}

// The discharge template the program builds, of a register of one enterprise.
void dischargeTemplate(NewerDataFile& t)
{
    fixtures::exec(t.data(name(dataFiles::enterprises)),
                   QStringLiteral("INSERT INTO dw (DanWeiBianHao, DanWeiQuangCheng) VALUES ('0001', '甲厂')"));
    t.buildDischargeTemplate();
    ASSERT_TRUE(t.said.isEmpty()) << t.said.join('|').toStdString();
}

// The template, the month's discharge data and April's, and the workbench open on them.
void openWorkbench(NewerDataFile& t)
{
    dischargeTemplate(t);
    for (const QDate& month : {may2003, QDate(2003, 4, 1)})
        ASSERT_TRUE(QFile::copy(t.data(name(dataFiles::dischargeTemplate)), t.data(dataFiles::monthData(month))));
    t.workbench = std::make_unique<frmKaiPiao>();
}

void copyTheLatestData(NewerDataFile& t)
{
    t.workbench->Command6->click();
}

const Command kCommands[] = {
    // 生成发票结构 and 生成委托单结构: the month's file and the template are replaced.
    {"InvoicePrintTablesOverTheMonthsFile", invoiceMonth, invoiceMonthWithInvoices,
     [](NewerDataFile& t) { t.rebuildInvoicePrintTables(); }},
    {"InvoicePrintTablesOverTheTemplate", name(dataFiles::invoiceTemplate), invoiceMonthWithInvoices,
     [](NewerDataFile& t) { t.rebuildInvoicePrintTables(); }},
    {"CollectionPrintTablesOverTheMonthsFile", collectionMonth, collectionMonthWithDocuments,
     [](NewerDataFile& t) { t.rebuildCollectionPrintTables(); }},
    {"CollectionPrintTablesOverTheTemplate", name(dataFiles::collectionTemplate), collectionMonthWithDocuments,
     [](NewerDataFile& t) { t.rebuildCollectionPrintTables(); }},
    // A month's or a year's file made as a copy of its template.
    {"InvoiceMonthFromTheTemplate", name(dataFiles::invoiceTemplate), nullptr,
     [](NewerDataFile& t) { t.attempt([] { invoicing::EnsureMonthFile(may2003); }); }},
    {"CollectionMonthFromTheTemplate", name(dataFiles::collectionTemplate), nullptr,
     [](NewerDataFile&) { frmWt w; }},
    {"NoticeMonthFromTheTemplate", name(dataFiles::noticeTemplate), nullptr, [](NewerDataFile&) { frmCSTZ w; }},
    {"FeeListFromTheTemplate", name(dataFiles::feeListTemplate), nullptr,
     [](NewerDataFile& t) { t.attempt([] { feeList::copyPrintFile(may2003); }); }},
    {"FeeListOverTheMonthsFile", feeListMonth,
     [](NewerDataFile& t) { t.shipped(dataFiles::feeListTemplate, feeListMonth); },
     [](NewerDataFile& t) { t.attempt([] { feeList::copyPrintFile(may2003); }); }},
    {"YearFileFromTheTemplate", name(dataFiles::billingTemplate), nullptr,
     [](NewerDataFile& t) { t.attempt([] { billingControl::ensureYearFile(programData(), 2004); }); }},
    {"DischargeMonthFromTheTemplateAsTheWorkbenchOpens", name(dataFiles::dischargeTemplate), dischargeTemplate,
     [](NewerDataFile&) {
         settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("1"));
         ui::testing::answer(ui::Answer::Yes);
         frmKaiPiao w;
     }},
    {"DischargeTemplateRebuilt", name(dataFiles::dischargeTemplate), dischargeTemplate,
     [](NewerDataFile& t) { t.buildDischargeTemplate(); }},
    // 复制最新数据 and the copy of another month's discharge data.
    {"CopyTheLatestDataFromTheTemplate", name(dataFiles::dischargeTemplate), openWorkbench, copyTheLatestData},
    {"CopyTheLatestDataOverTheMonthsFile", dischargeMonth, openWorkbench, copyTheLatestData},
    {"CopyAnotherMonthsData", dataFiles::monthData(QDate(2003, 4, 1)), openWorkbench,
     [](NewerDataFile& t) {
         ui::testing::answerInput(QStringLiteral("2003-04"));
         t.workbench->Command5->click();
     }},
    // Renumbering and deleting an enterprise across the years' files and the month print files.
    {"RenumberingOverAYearsFile", dataFiles::billing(2003), nullptr,
     [](NewerDataFile& t) {
         t.withEnterprises([](db::Connection& c) {
             enterpriseRenumbering::renumber(c, QStringLiteral("0001"), QStringLiteral("0009"));
         });
     }},
    {"DeletingAnEnterprisesDataOverAYearsFile", dataFiles::billing(2003), nullptr,
     [](NewerDataFile& t) {
         t.withEnterprises([](db::Connection& c) { enterpriseRenumbering::removeData(c, QStringLiteral("0001")); });
     }},
    {"DeletingAnEnterpriseFromTheRegister", dataFiles::billing(2003),
     [](NewerDataFile& t) {
         fixtures::exec(t.data(name(dataFiles::enterprises)),
                        QStringLiteral("INSERT INTO dw (DanWeiBianHao, DanWeiQuangCheng) VALUES ('0001', '甲厂')"));
     },
     [](NewerDataFile&) {
         frmDW w;
         w.show();
         w.cmdLast->click();
         w.cmdDelete->click();
     }},
    // The compaction at start, with a copy an earlier version left under the transient name beside it.
    {"Compaction", name(dataFiles::lateFeeLedgers),
     [](NewerDataFile& t) {
         fixtures::exec(t.data(name(dataFiles::lateFeeLedgers)),
                        QStringLiteral("CREATE TABLE later (x); INSERT INTO later VALUES (randomblob(20000)); "
                                       "DROP TABLE later;"));
         t.shipped(dataFiles::blankDatabase, name(dataFiles::compactionTransient));
     },
     [](NewerDataFile& t) {
         t.attempt([] {
             compaction::compactDataFile(name(dataFiles::lateFeeLedgers), name(dataFiles::compactionTransient),
                                         nullptr);
         });
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryCommand, NewerDataFile, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

} // namespace
