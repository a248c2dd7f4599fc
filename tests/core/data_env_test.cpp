// The data environment of the reports: each connection on the file of the operating month or year,
// else on its template; nothing opened until a command is read; the related commands; a new month
// after logging in again. Connections and commands are members under their own names: a name that is
// none of them, or a child command read on its own, does not compile.
#include "qelv/core/data_env.h"

#include "platform/db/connection.h"
#include "platform/report/report.h"
#include "platform/report/report_data.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QFile>
#include <stdexcept>
#include <type_traits>

namespace {

// The four connections and the six commands, and nothing reached by a name given at run time.
static_assert(std::is_same_v<decltype(DataEnv::Conn), DataEnv::Connection> &&
              std::is_same_v<decltype(DataEnv::Conn2), DataEnv::Connection> &&
              std::is_same_v<decltype(DataEnv::conn3), DataEnv::Connection> &&
              std::is_same_v<decltype(DataEnv::Conn4), DataEnv::Connection>);
static_assert(std::is_same_v<decltype(DataEnv::Command1), DataEnv::ParentCommand> &&
              std::is_same_v<decltype(DataEnv::Command2), DataEnv::ChildCommand> &&
              std::is_same_v<decltype(DataEnv::Command3), DataEnv::Command> &&
              std::is_same_v<decltype(DataEnv::Command4), DataEnv::ParentCommand> &&
              std::is_same_v<decltype(DataEnv::Command5), DataEnv::ChildCommand> &&
              std::is_same_v<decltype(DataEnv::Command6), DataEnv::Command>);
template <typename Env>
concept ReachedByName = requires(Env& env, const QString& name)
{
    env.connection(name);
}
|| requires(Env& env, const QString& name)
{
    env.command(name);
}
|| requires(Env& env, const QString& name)
{
    env.fileOf(name);
};
struct KeyedByName {
    void connection(const QString&);
};
static_assert(ReachedByName<KeyedByName> && !ReachedByName<DataEnv>);
// Command2 and Command5 are read only through their parents.
template <typename C>
concept ReadOnItsOwn = requires(C& command)
{
    command.rows();
};
static_assert(ReadOnItsOwn<DataEnv::Command> && ReadOnItsOwn<DataEnv::ParentCommand>);
static_assert(!ReadOnItsOwn<DataEnv::ChildCommand>);

class DataEnvTest : public fixtures::ProgramFolderTest {
protected:
    QDate workMonth{2003, 5, 1}; // the month the data environment is loaded for
    void TearDown() override
    {
        DataEnv::unload();
        ProgramFolderTest::TearDown();
    }
    // A file of that name made from a shipped database (the format matters only to commands read).
    void make(const QString& name, const QString& from = QStringLiteral("qelvDataPrint.mdb")) const
    {
        folder->copyShipped(from, name);
    }
};

// "parent: child, child; parent: ..." of a related command.
QString related(report::RowSource& rows, const QString& parentField, const QString& childField)
{
    auto& parents = dynamic_cast<report::ParentSource&>(rows);
    QStringList out;
    for (; !parents.atEnd(); parents.next()) {
        QStringList children;
        for (auto c = parents.children(); !c->atEnd(); c->next())
            children << c->value(childField).toString();
        out << parents.value(parentField).toString() + QStringLiteral(": ") + children.join(QStringLiteral(", "));
    }
    return out.join(QStringLiteral("; "));
}

TEST_F(DataEnvTest, EachConnectionTakesTheMonthsFileOrItsTemplate)
{
    struct Case {
        const char* name;
        DataEnv::Connection DataEnv::*connection;
        const char* monthFile;
        const char* fallback;
    };
    const Case cases[] = {
        {"Conn", &DataEnv::Conn, "qelvfpPrint2003_5.mdb", "qelvfpPrint.mdb"},
        {"Conn2", &DataEnv::Conn2, "qelvwtPrint2003_5.mdb", "qelvwtPrint.mdb"},
        {"conn3", &DataEnv::conn3, "qelvdataPrint2003_5.mdb", "qelvDataPrint.mdb"},
        {"Conn4", &DataEnv::Conn4, "qelvkz2003.mdb", "QELVKZTMP.MDB"},
    };
    {
        DataEnv none(workMonth);
        for (const Case& c : cases)
            EXPECT_EQ((none.*c.connection).file(), QString::fromLatin1(c.fallback)) << c.name;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.monthFile);
        DataEnv env(workMonth);
        EXPECT_EQ((env.*c.connection).file(), QString::fromLatin1(c.monthFile));
        QFile::remove(folder->data(c.monthFile));
    }
    // Names on disk are matched without regard to case.
    make(QStringLiteral("QELVDATAPRINT2003_5.MDB"));
    EXPECT_EQ(DataEnv(workMonth).conn3.file(), QStringLiteral("qelvdataPrint2003_5.mdb"));
}

TEST_F(DataEnvTest, NothingIsOpenedUntilACommandIsRead)
{
    make(QStringLiteral("qelvdataPrint2003_5.mdb"));
    fixtures::exec(folder->data("qelvdataPrint2003_5.mdb"),
                   QStringLiteral("insert into dw values ('10', '十号厂'); insert into dw values ('9', '九号厂');"
                                  "insert into dw values ('11', '无数据厂');"
                                  "insert into ShuJu (DanWeiBianHao, WuRanWuMingCheng) values ('9', '乙');"
                                  "insert into ShuJu (DanWeiBianHao, WuRanWuMingCheng) values ('10', '丙');"
                                  "insert into ShuJu (DanWeiBianHao, WuRanWuMingCheng) values ('9', '甲');"));
    DataEnv env(workMonth);
    for (const DataEnv::Connection* c : {&env.Conn, &env.Conn2, &env.conn3, &env.Conn4})
        EXPECT_FALSE(c->isOpen()) << c->file().toStdString();
    auto rows = env.Command4.rows();
    EXPECT_TRUE(env.conn3.isOpen());
    EXPECT_FALSE(env.Conn.isOpen());
    EXPECT_FALSE(env.Conn4.isOpen());
    // Parents and children in their tables' order, unsorted; a parent without children keeps its row.
    EXPECT_EQ(related(*rows, "DanWeiMingCheng", "WuRanWuMingCheng"),
              QStringLiteral("十号厂: 丙; 九号厂: 乙, 甲; 无数据厂: "));
}

TEST_F(DataEnvTest, TheSixCommands)
{
    make(QStringLiteral("qelvfpPrint2003_5.mdb"), QStringLiteral("qelvfpPrint.mdb"));
    fixtures::exec(folder->data("qelvfpPrint2003_5.mdb"),
                   QStringLiteral("insert into KPDW (DanWeiBianHao) values ('0012');"
                                  "insert into MX (DanWeiBianHao) values ('0012');"
                                  "insert into MX (DanWeiBianHao) values ('0012');"));
    // A row of the statistics query's table in the year's file.
    make(QStringLiteral("qelvkz2003.mdb"), QStringLiteral("QELVKZTMP.MDB"));
    fixtures::exec(folder->data("qelvkz2003.mdb"), QStringLiteral("insert into tjk (DanWeiBianHao) values ('7');"));
    make(QStringLiteral("qelvwtPrint2003_5.mdb"), QStringLiteral("qelvdwwrwtemp.mdb"));
    fixtures::exec(folder->data("qelvwtPrint2003_5.mdb"),
                   QStringLiteral("create table WTDW (DanWeiBianHao text); insert into WTDW values ('8');"));

    DataEnv env(workMonth);
    auto invoices = env.Command1.rows();
    EXPECT_EQ(related(*invoices, "DanWeiBianHao", "DanWeiBianHao"), QStringLiteral("0012: 0012, 0012"));
    std::unique_ptr<report::RowSource> statistics = env.Command6.rows();
    ASSERT_FALSE(statistics->atEnd());
    EXPECT_EQ(statistics->value("DanWeiBianHao").toString(), QStringLiteral("7"));
    EXPECT_EQ(dynamic_cast<report::ParentSource*>(statistics.get()), nullptr);
    auto collections = env.Command3.rows();
    EXPECT_EQ(collections->value("DanWeiBianHao").toString(), QStringLiteral("8"));

    // A template that lacks the table: the report's own error.
    fixtures::exec(folder->data("QELVKZTMP.MDB"), QStringLiteral("drop table tjk;"));
    workMonth = QDate(2004, 1, 1);
    EXPECT_THROW(DataEnv(workMonth).Command6.rows(), db::Error);
}

TEST_F(DataEnvTest, ANewMonthAfterLoggingInAgain)
{
    make(QStringLiteral("qelvdataPrint2003_5.mdb"));
    make(QStringLiteral("qelvdataPrint2003_6.mdb"));
    EXPECT_FALSE(DataEnv::isLoaded());
    EXPECT_EQ(DataEnv::load(workMonth).conn3.file(), QStringLiteral("qelvdataPrint2003_5.mdb"));
    EXPECT_EQ(&DataEnv::load(workMonth), &DataEnv::load(workMonth)) << "one shared instance while loaded";
    DataEnv::unload();
    EXPECT_FALSE(DataEnv::isLoaded());

    workMonth = QDate(2003, 6, 1); // a new login
    {
        DataEnv::Loaded env(workMonth);
        EXPECT_EQ(env->conn3.file(), QStringLiteral("qelvdataPrint2003_6.mdb"));
        EXPECT_EQ(env->Conn4.file(), QStringLiteral("QELVKZTMP.MDB"));
    }
    EXPECT_FALSE(DataEnv::isLoaded());

    // Left by an error, the scope still unloads it: the next report reads the month valid then.
    try {
        DataEnv::Loaded env(workMonth);
        throw std::runtime_error("report error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(DataEnv::isLoaded());
    workMonth = QDate(2003, 7, 1);
    EXPECT_EQ(DataEnv::Loaded(workMonth)->conn3.file(), QStringLiteral("qelvDataPrint.mdb"));
}

} // namespace
