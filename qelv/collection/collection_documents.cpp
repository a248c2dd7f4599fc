#include "qelv/collection/collection_documents.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "qelv/collection/pm22_exchange.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/collection_document.h"
#include "qelv/domain/collection_invoices.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/generation_run.h"

#include <QSet>
#include <QVariantList>
#include <algorithm>

namespace collection {

namespace {

// A request ready for PM22 and the document it becomes once PM22 gives the password.
struct Prepared {
    int row = 0; // in the list, from 0
    int running = 0;
    QString enterprise, name;
    QByteArray record;
    collectionDocument::Document document; // but its password
    collectionInvoices::Invoice invoice; // what the document is made from
};

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A value the request needs and the register no longer holds.
QString present(const QVariant& value, const QString& field)
{
    const QString t = text(value);
    if (t.isEmpty())
        throw pm22::FieldError(field, QStringLiteral("%1为空").arg(field));
    return t;
}

class Stop : public platform::Error {
public:
    using platform::Error::Error;
};

} // namespace

RunState RunState::of(const Session& session)
{
    return RunState{session.workMonth,     session.invoiceDate, session.payee.name,
                    session.payee.account, session.payee.bank,  session.payee.collectionId};
}

QString closingMessage(const RunResult& result)
{
    QString text = QStringLiteral("共生成 %1 张委托单！").arg(result.documents);
    if (!result.missed.isEmpty()) {
        text += QStringLiteral("\n\n以下单位没有生成委托单：");
        for (const Missed& m : result.missed)
            text += QStringLiteral("\n%1 %2：%3").arg(m.enterprise, m.name, m.reason);
    }
    return text;
}

DocumentGenerator::DocumentGenerator(RunState state, RunCallbacks callbacks)
    : state_(std::move(state)),
      callbacks_(std::move(callbacks))
{
}

RunResult DocumentGenerator::run(const QList<ListedInvoice>& list, bool onlyTicked)
{
    RunResult result;
    if (list.isEmpty())
        return result;
    if (pm22::Exchange::busy())
        throw pm22::Error(pm22::Exchange::busyText());
    pm22::Exchange exchange;
    // From the first read to the last write: another copy's run reads the invoices and replaces the
    // documents only after this one, and never asks PM22 through the same files meanwhile.
    const files::WorkLock exchangeFiles =
        exchange.hold(QStringLiteral("生成 %1的委托单").arg(convert::formatYearMonthCn(state_.workMonth)));

    QList<Prepared> requests;
    const QString printFile = dataFiles::monthCollections(state_.workMonth);
    const QString passwordColumn = collectionDocument::columns().back();
    const int month = state_.workMonth.month();
    int passwordLimit = 0; // characters the document's password takes; 0: no limit
    std::unique_ptr<db::Connection> print;
    { // every request read and checked, with the register and the billing file let go of afterwards
        db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        print = std::make_unique<db::Connection>(db::DataFile{printFile});
        db::Connection billing(db::DataFile{dataFiles::billing(state_.workMonth.year())});

        const QString table = QStringLiteral("WTDW");
        if (!print->tableExists(table))
            throw Stop(QStringLiteral("委托单打印文件 %1 中没有 WTDW 表：请先在“托收打印格式”中生成委托单结构。")
                           .arg(printFile));
        QSet<QString> have;
        for (const db::ColumnDef& c : print->columns(table)) {
            have.insert(c.name.toLower());
            if (c.name.compare(passwordColumn, Qt::CaseInsensitive) == 0 && c.type == db::ColumnType::Text)
                passwordLimit = c.size > 0 ? c.size : 255;
        }
        QStringList lacking;
        for (const QString& c : collectionDocument::columns())
            if (!have.contains(c.toLower()))
                lacking << c;
        if (!lacking.isEmpty())
            throw Stop(
                QStringLiteral("委托单打印文件 %1 的 WTDW 表缺少列：%2。请在“托收打印格式”中重新生成委托单结构。")
                    .arg(printFile, lacking.join(QStringLiteral("、"))));

        const QString capitalsOf = QStringLiteral("select %1 from KPKZK where DanWeiBianHao = ?")
                                       .arg(db::quoteIdentifier(billingColumns::Month(month).amountInCapitals()));
        // PM22 is asked once everything is ready: the walk only picks the rows and counts them, and the
        // progress is told as each is asked.
        generationRun::ListWalk walk(list.size(), {});
        for (int i = 0; i < list.size(); ++i) {
            const ListedInvoice& row = list[i];
            if (!walk.next(row.enterprise, !onlyTicked || row.ticked))
                continue;
            auto enterprise = dw.openRecordset(
                QStringLiteral("select ZhangHao, WeiTuoXieYiHao, KaiHuYingHang from dw where DanWeiBianHao = ?"),
                {row.enterprise}, db::LockType::ReadOnly);
            if (enterprise->isEOF()) {
                result.missed << Missed{i, row.enterprise, row.name, QStringLiteral("单位目录中已没有这个单位")};
                continue;
            }
            // The invoice as the billing row holds it now.
            const std::optional<collectionInvoices::Invoice> now =
                collectionInvoices::billed(billing, row.enterprise, month);
            auto invoice = billing.openRecordset(capitalsOf, {row.enterprise}, db::LockType::ReadOnly);
            if (!now || invoice->isEOF()) {
                result.missed << Missed{i, row.enterprise, row.name, QStringLiteral("本年的开票记录中已没有这个单位")};
                continue;
            }
            Prepared p;
            p.row = i;
            p.running = walk.taken();
            p.enterprise = row.enterprise;
            p.name = row.name;
            p.invoice = *now;
            collectionInvoices::Invoice shown = *now; // as the list shows it
            try {
                pm22::Request request;
                request.invoiceNumber = row.invoiceNumber;
                request.invoiceDate = state_.invoiceDate;
                request.payeeAccount = present(state_.payeeAccount, QStringLiteral("收款人账号"));
                request.payerAccount = present(enterprise->value(0), QStringLiteral("付款人账号"));
                request.amountFen = pm22::amountInFen(row.amount);
                request.agreementNumber = present(enterprise->value(1), QStringLiteral("协议号"));
                request.collectionId = state_.collectionId;
                p.record = pm22::requestRecord(request);

                p.document.enterprise = row.enterprise;
                p.document.invoiceNumber = row.invoiceNumber;
                p.document.invoiceDate = state_.invoiceDate;
                p.document.payerName = row.name;
                p.document.payerAccount = request.payerAccount;
                p.document.payerBank = enterprise->value(2);
                p.document.payeeName = state_.payeeName;
                p.document.payeeAccount = state_.payeeAccount;
                p.document.payeeBank = state_.payeeBank;
                p.document.amountInCapitals = invoice->value(0);
                p.document.amountFen = request.amountFen;
                p.document.agreementNumber = request.agreementNumber;

                // The listed number and amount, to the fen as the request takes it, and unpaid: the list
                // takes no paid invoice. The date is the billing row's, which the list does not show.
                shown.number = row.invoiceNumber;
                shown.paid = false;
                if (pm22::amountInFen(now->amount.toPlainString()) != request.amountFen)
                    shown.amount = convert::Currency::fromUnits(std::int64_t(request.amountFen) * 100);
            } catch (const std::exception& e) {
                throw Stop(QStringLiteral("单位 %1 %2 的委托请求不能写出：%3。\n没有生成委托单，本月原有的委托单未动。")
                               .arg(row.enterprise, row.name, platform::describe(e)));
            }
            // A document is made only while the billing row still holds the listed invoice, unpaid: the
            // bank never gets one for an invoice voided, renumbered or paid since the window listed it.
            if (const QString changed = collectionInvoices::change(shown, now); !changed.isEmpty()) {
                result.missed << Missed{i, row.enterprise, row.name, changed};
                continue;
            }
            requests << p;
        }
        result.handled = walk.taken();
    }

    if (!requests.isEmpty())
        if (const QString problem = exchange.programProblem(); !problem.isEmpty())
            throw pm22::Error(problem);

    // PM22 is asked for every enterprise before anything is written: a run that stops on the way (a
    // program that cannot be started, the window's own end) leaves the month's documents as they were.
    QList<const Prepared*> answered;
    QStringList passwords;
    for (const Prepared& p : requests) {
        if (callbacks_.progress)
            callbacks_.progress(p.row + 1, int(list.size()), p.running);
        const pm22::Answer answer = exchange.ask(p.record, callbacks_.afterProgram);
        if (answer.outcome != pm22::Answer::Outcome::Password) {
            result.missed << Missed{p.row, p.enterprise, p.name, answer.reason};
            continue;
        }
        // Counted as the column counts, in code points.
        if (const qsizetype length = answer.password.toUcs4().size(); passwordLimit > 0 && length > passwordLimit) {
            result.missed << Missed{p.row, p.enterprise, p.name,
                                    QStringLiteral("PM22 给出的密码有 %1 个字符，委托单的%2只能有 %3 个")
                                        .arg(length)
                                        .arg(passwordColumn)
                                        .arg(passwordLimit)};
            continue;
        }
        answered << &p;
        passwords << answer.password;
    }

    // Then the month's documents are replaced in one step, with the invoices they are made from: the
    // earlier set stays whole, or the new one stands whole.
    QStringList quoted, marks;
    for (const QString& c : collectionDocument::columns()) {
        quoted << db::quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("insert into WTDW (%1) values (%2)")
                               .arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    {
        db::Transaction replace(*print);
        print->execute(QStringLiteral("Delete from WTDW"));
        print->execute(
            QStringLiteral("Delete from %1").arg(db::quoteIdentifier(QString::fromLatin1(collectionInvoices::table))));
        for (qsizetype i = 0; i < answered.size(); ++i) {
            collectionDocument::Document document = answered[i]->document;
            document.password = passwords[i];
            print->execute(insert, collectionDocument::values(document));
            collectionInvoices::write(*print, answered[i]->invoice);
        }
        replace.commit();
    }
    result.documents = int(answered.size());
    if (callbacks_.password)
        for (qsizetype i = 0; i < answered.size(); ++i)
            callbacks_.password(answered[i]->row, passwords[i]);

    // The rows skipped at the start are named in list order with the others.
    std::stable_sort(result.missed.begin(), result.missed.end(),
                     [](const Missed& a, const Missed& b) { return a.row < b.row; });
    result.completed = true;
    return result;
}

} // namespace collection
