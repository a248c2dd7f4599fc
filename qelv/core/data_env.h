#pragma once
// The data environment of the printed reports: four connections, one for each report's file, and the
// six commands the reports read, each a member under its own name. Creating it points each connection
// at the file of the operating month (or year) when that file exists, else at the shipped template of
// the same kind; nothing is opened until a report reads a command. It lives for one print: the printing
// operation loads it before it renders and unloads it on every way out, so the next print makes a new
// one for the month valid then.
#include <QDate>
#include <QString>
#include <memory>

namespace db {
class Connection;
}

namespace report {
class ParentSource;
class RowSource;
} // namespace report

class DataEnv {
public:
    // One of the four connections: the file it was pointed at, opened when first used.
    class Connection {
    public:
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection();

        // The file's name in the data folder.
        const QString& file() const { return file_; }
        bool isOpen() const;
        // The connection, opened on first use with the look-up indexes its file lacks; throws db::Error
        // when the file cannot be opened.
        db::Connection& open();

    private:
        friend class DataEnv;
        explicit Connection(QString file);

        QString file_;
        std::unique_ptr<db::Connection> open_;
    };

    // A command read on its own: every row of one table, read-only.
    class Command {
    public:
        // Opens its connection.
        std::unique_ptr<report::RowSource> rows();

    private:
        friend class DataEnv;
        Command(Connection& connection, const char* table);

        Connection& connection_;
        const char* table_;
    };

    // A command read only through its parent: the rows of its table that relate to a parent row.
    class ChildCommand {
    private:
        friend class DataEnv;
        explicit ChildCommand(const char* table);

        const char* table_;
    };

    // A command whose rows each carry the rows of its child command related on DanWeiBianHao, both in
    // their tables' order.
    class ParentCommand {
    public:
        // Opens its connection.
        std::unique_ptr<report::ParentSource> rows();

    private:
        friend class DataEnv;
        ParentCommand(Connection& connection, const char* table, const ChildCommand& child);

        Connection& connection_;
        const char* table_;
        const ChildCommand& child_;
    };

    // Chooses the four files for the operating month `workMonth` (its print files, its year's billing
    // file), in the order Conn, Conn2, conn3, Conn4.
    explicit DataEnv(const QDate& workMonth);
    ~DataEnv();
    DataEnv(const DataEnv&) = delete;
    DataEnv& operator=(const DataEnv&) = delete;

    Connection Conn; // the month's invoice print file: the invoices
    Connection Conn2; // the month's collection print file: the collection documents
    Connection conn3; // the month's fee-list print file: the fee list
    Connection Conn4; // the year's billing file: the statistics

    // Each child is declared before its parent, which is made with it.
    ChildCommand Command2; // MX
    ParentCommand Command1; // KPDW, with Command2
    Command Command3; // WTDW
    ChildCommand Command5; // ShuJu
    ParentCommand Command4; // dw, with Command5
    Command Command6; // tjk

    // The one loaded instance, made and initialised for `workMonth` by load() when there is none.
    static DataEnv& load(const QDate& workMonth);
    static void unload();
    static bool isLoaded();

    // Loads the environment for as long as it lives and unloads it however the scope is left.
    class Loaded {
    public:
        explicit Loaded(const QDate& workMonth)
            : env_(load(workMonth))
        {
        }
        ~Loaded() { unload(); }
        Loaded(const Loaded&) = delete;
        Loaded& operator=(const Loaded&) = delete;
        DataEnv* operator->() const { return &env_; }
        DataEnv& operator*() const { return env_; }

    private:
        DataEnv& env_;
    };
};
