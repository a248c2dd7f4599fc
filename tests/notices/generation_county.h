#pragma once
// The small county that the tests of a month's generation in a child process share (a run killed
// half way, two copies at once): three enterprises with pollutants of two outlets and detail-sheet
// figures; 1001 and 1002 owe an invoice of April and paid one of March late, so that each run charges
// both and marks the late payment. The child programs work on the files alone: the fixture lets go of
// its connections once the county is written.
#include "platform/convert/convert.h"
#include "qelv/domain/data_files.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/notices/notice_fixture.h"

#include <QDate>
#include <QStringList>

namespace fixtures {

// A kind of generation run as the child program takes it, with the print tables it writes.
struct GenerationKind {
    const char* argument; // the child's
    QString (*printFile)(const QDate&);
    QStringList tables; // the print tables, each as it is read in order
};

inline const GenerationKind invoiceRun{
    "invoices",
    dataFiles::monthInvoices,
    {QStringLiteral("select * from MX order by ID"), QStringLiteral("select * from KPDW order by DanWeiBianHao")}};
inline const GenerationKind noticeRun{"notices",
                                      dataFiles::monthNotices,
                                      {QStringLiteral("select * from MX order by ID"),
                                       QStringLiteral("select * from tzdw order by DanWeiBianHao"),
                                       QStringLiteral("select * from WuRanWuMingXi order by rowid")}};

class GenerationCounty : public NoticeMonth {
protected:
    inline static const QStringList enterprises{QStringLiteral("1001"), QStringLiteral("1002"),
                                                QStringLiteral("1003")};

    void SetUp() override
    {
        NoticeMonth::SetUp();
        for (const QString& n : enterprises) {
            enterprise(n, QStringLiteral("厂") + n);
            assign(n, QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "100");
            assign(n, QStringLiteral("W2"), QStringLiteral("乙"), 1, 1, QStringLiteral("废气"), "35.5", "12");
            assign(n, QStringLiteral("W3"), QStringLiteral("丙"), 1, 2, QStringLiteral("废水"), "20", "0", "0", true);
            // Data for the detail sheets.
            for (const char* table : {"WRW%1W11", "WRW%1W21", "WRW%1W32"})
                month->execute(QStringLiteral("update %1 set v1 = 2.5").arg(QString::fromLatin1(table).arg(n)));
            if (n == QStringLiteral("1003"))
                continue;
            ledgerRow(n, QDate(2003, 4, 1), "1000");
            ledgerRow(n, QDate(2003, 3, 1), "2000", QDate(2003, 4, 20));
        }
    }
    // Lets go of the fixture's connections: the children work on the files alone.
    void letGo()
    {
        for (auto* c : {&dw, &month, &billing, &ledgers, &print, &layout, &notices})
            c->reset();
    }

    // The child's arguments for a run of `kind` by `user` over `list`, for May 2003 invoiced on May 31
    // with ten days' grace at 0.05 % a day.
    static QStringList generationArguments(const GenerationKind& kind, const char* user,
                                           const QStringList& list = enterprises)
    {
        return QStringList{QString::fromLatin1(kind.argument), QStringLiteral("2003-05-01"), QStringLiteral("2003-05-31"),
                           QString::fromUtf8(user),           QStringLiteral("10"),         QStringLiteral("0.0005")} +
               list;
    }

    QString printFile(const GenerationKind& kind) const { return folder->data(kind.printFile(QDate(2003, 5, 1))); }
    // What the print file and the ledgers hold, one line a table: the print tables, the charges of the
    // late payments, each ledger.
    QStringList content(const GenerationKind& kind) const
    {
        QStringList out;
        for (const QString& sql : kind.tables)
            out << sql + QStringLiteral(": ") + probeRows(printFile(kind), sql).join(QStringLiteral(" ; "));
        out << QStringLiteral("charges: ") +
                probeRows(folder->data(QString::fromLatin1(dataFiles::lateFeeLedgers)),
                          QStringLiteral("select * from ZhiNaJinJiShou order by rowid"))
                    .join(QStringLiteral(" ; "));
        return out + ledgerContent();
    }
    QStringList ledgerContent() const
    {
        QStringList out;
        for (const QString& n : enterprises)
            out << QStringLiteral("ZNJ%1: ").arg(n) +
                    probeRows(folder->data(QString::fromLatin1(dataFiles::lateFeeLedgers)),
                              QStringLiteral("select * from ZNJ%1 order by rowid").arg(n))
                        .join(QStringLiteral(" ; "));
        return out;
    }
};

} // namespace fixtures
