#pragma once
// Writes that belong together. A db::Transaction begins when it is made and is kept only by commit();
// left unfinished, by an exception or an early return, it is rolled back when it goes out of scope.
// Made inside another transaction of the same connection it is a savepoint of it, taken back alone.
// Nothing depends on the order it and other locals are declared in: a transaction that something else
// already ended (an attachment rolling back what it leaves, say) is left as it is.
//
// `db::inTransaction(connection, [&] { ... })` is the same for work in one call: committed when the work
// returns, rolled back when it throws; the exception and the work's result go on to the caller.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/error/error.h"

#include <exception>
#include <type_traits>

namespace db {

class Transaction {
public:
    explicit Transaction(Connection& connection, Connection::Access access = Connection::Access::Write)
        : connection_(connection)
    {
        connection_.beginTransaction(access);
        depth_ = connection_.transactionDepth();
    }
    ~Transaction()
    {
        try {
            rollback();
        } catch (const std::exception&) {
            // A failed rollback leaves SQLite to undo the transaction when the connection closes.
            platform::warnDropped("transaction: rolling back what was left unfinished");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Keeps what it wrote (within the transaction around it, for a savepoint).
    void commit()
    {
        if (!open())
            throw Error(QStringLiteral("事务已经结束，不能再提交。"));
        connection_.commit();
        depth_ = 0;
    }
    // Takes back what it wrote, savepoints left open inside it included, now; nothing when it has
    // ended already.
    void rollback()
    {
        while (open())
            connection_.rollback();
        depth_ = 0;
    }
    // Begun and not yet ended, by it or by anything else.
    bool open() const { return depth_ > 0 && connection_.transactionDepth() >= depth_; }

private:
    Connection& connection_;
    int depth_ = 0;
};

template <typename Work> auto inTransaction(Connection& connection, Work work)
{
    Transaction transaction(connection);
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        transaction.commit();
    } else {
        auto result = work();
        transaction.commit();
        return result;
    }
}

// A read of many queries, one after another, that sees the file as it stood when the first one read
// it. Outside a transaction SQLite locks the file, checks it for changes and unlocks it again at every
// query; inside one it does that once. Ends when it goes, as a statement outside it would have: kept
// (committed) unless an exception is leaving the scope, else rolled back; a transaction already open
// goes on.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& connection)
        : connection_(connection),
          exceptions_(std::uncaught_exceptions())
    {
        connection_.beginTransaction(Connection::Access::Read);
    }
    ~ReadTransaction()
    {
        try {
            if (!connection_.inTransaction())
                return;
            if (std::uncaught_exceptions() > exceptions_)
                connection_.rollback();
            else
                connection_.commit();
        } catch (const std::exception&) {
            // One that cannot end leaves SQLite to end the transaction when the connection closes.
            platform::warnDropped("read transaction: ending it");
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& connection_;
    int exceptions_;
};

} // namespace db
