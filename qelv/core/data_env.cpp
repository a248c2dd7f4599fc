/*
 * Builds the report data environment and keeps at most one instance of it in a file-local pointer.
 * Each Connection holds only a file name until a command's rows() calls open(), which creates the
 * db::Connection once and then reuses it. Plain commands read a whole table read-only. Parent
 * commands pair their table with their child's through a relation on the same field on both sides.
 * load() hands back an existing instance whatever month it is asked for, so a new month needs
 * unload() first.
 */
#include "qelv/core/data_env.h"

#include "platform/db/connection.h"
#include "platform/db/related_recordsets.h"
#include "platform/files/files.h"
#include "platform/report/report_data.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/data_files.h"

namespace {

// The field that links a parent row to its child rows; both sides of the relation use this name.
const char* const kRelateField = "DanWeiBianHao";

// The month's file of a kind when it exists, else the template of the same kind.
QString monthOrTemplate(const QString& ofMonth, const char* fallback)
{
    // The test and the connection both go through the data folder, so they name the same file.
    return files::exists(files::dataFile(ofMonth)) ? ofMonth : QString::fromLatin1(fallback);
}

QString selectAll(const char* table)
{
    return QStringLiteral("SELECT * FROM %1").arg(db::quoteIdentifier(QString::fromLatin1(table)));
}

DataEnv* gLoaded = nullptr;

} // namespace

DataEnv::Connection::Connection(QString file)
    : file_(std::move(file))
{
}

DataEnv::Connection::~Connection() = default;

bool DataEnv::Connection::isOpen() const
{
    return open_ && open_->isOpen();
}

db::Connection& DataEnv::Connection::open()
{
    // Opened on first use and then kept, so every later command on the same file shares this one
    // connection.
    if (!open_)
        open_ = std::make_unique<db::Connection>(db::DataFile{file_});
    return *open_;
}

DataEnv::Command::Command(Connection& connection, const char* table)
    : connection_(connection),
      table_(table)
{
}

std::unique_ptr<report::RowSource> DataEnv::Command::rows()
{
    return std::make_unique<report::OwnedRecordsetRows>(
        connection_.open().openRecordset(selectAll(table_), {}, db::LockType::ReadOnly));
}

DataEnv::ChildCommand::ChildCommand(const char* table)
    : table_(table)
{
}

DataEnv::ParentCommand::ParentCommand(Connection& connection, const char* table, const ChildCommand& child)
    : connection_(connection),
      table_(table),
      child_(child)
{
}

std::unique_ptr<report::ParentSource> DataEnv::ParentCommand::rows()
{
    const QString key = QString::fromLatin1(kRelateField);
    return std::make_unique<report::RelatedRows>(std::make_unique<db::RelatedRecordsets>(
        connection_.open(), db::Relation{selectAll(table_), selectAll(child_.table_), key, key},
        db::LockType::ReadOnly));
}

DataEnv::DataEnv(const QDate& month)
    : Conn(monthOrTemplate(dataFiles::monthInvoices(month), dataFiles::invoiceTemplate)),
      Conn2(monthOrTemplate(dataFiles::monthCollections(month), dataFiles::collectionTemplate)),
      conn3(monthOrTemplate(dataFiles::monthFeeList(month), dataFiles::feeListTemplate)),
      Conn4(monthOrTemplate(dataFiles::billing(month.year()), dataFiles::billingTemplate)),
      Command2("MX"),
      Command1(Conn, "KPDW", Command2),
      Command3(Conn2, "WTDW"),
      Command5("ShuJu"),
      Command4(conn3, "dw", Command5),
      Command6(Conn4, "tjk")
{
}

DataEnv::~DataEnv() = default;

DataEnv& DataEnv::load(const QDate& workMonth)
{
    // An instance already loaded is returned as it stands, even when workMonth differs from the
    // month it was built for.
    if (!gLoaded)
        gLoaded = new DataEnv(workMonth);
    return *gLoaded;
}

void DataEnv::unload()
{
    // Deleting a null pointer does nothing, so unload() is harmless when nothing is loaded.
    delete gLoaded;
    gLoaded = nullptr;
}

bool DataEnv::isLoaded()
{
    return gLoaded != nullptr;
}
