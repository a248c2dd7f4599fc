/*
 * Spells each data file's name and recognises names again. monthScoped builds the month-scoped
 * names from a head, the year and the month. kindOf tries the fixed names first, then the month
 * heads, then the billing head, and returns the first kind that matches. monthOf reads the month
 * out of any month-scoped name. Folder resolves names under one absolute folder path through the
 * files layer.
 */
#include "qelv/domain/data_files.h"

#include "platform/files/files.h"

#include <QRegularExpression>

namespace dataFiles {

namespace {

// The heads of the month-scoped names and of the yearly billing file's.
const char* const monthDataHead = "qelvdata";
// This head starts with monthDataHead. scoped() still tells them apart: after the head qelvdata,
// qelvdataPrint2003_5.mdb leaves "Print2003_5", which is not digits.
const char* const monthFeeListHead = "qelvdataPrint";
const char* const monthNoticesHead = "qelvtzPrint";
const char* const monthInvoicesHead = "qelvfpPrint";
const char* const monthCollectionsHead = "qelvwtPrint";
const char* const billingHead = "qelvkz";

QString monthScoped(const char* head, const QDate& month)
{
    // The numbers are not padded: May 2003 with qelvdata gives qelvdata2003_5.mdb.
    return QStringLiteral("%1%2_%3.mdb").arg(QLatin1String(head)).arg(month.year()).arg(month.month());
}

bool named(const QString& fileName, const char* name)
{
    return fileName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// "<head><digits>[_<digits>].mdb", the digits of a year and, where `month`, a month.
bool scoped(const QString& fileName, const char* head, bool month)
{
    const QString h = QLatin1String(head);
    if (!fileName.startsWith(h, Qt::CaseInsensitive) || !fileName.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        return false;
    // Drops the head and the four characters of ".mdb". For qelvkz2025.mdb that is mid(6, 4),
    // giving "2025".
    const QString middle = fileName.mid(h.size(), fileName.size() - h.size() - 4);
    const QStringList parts = middle.split(QLatin1Char('_'));
    // Month files need two parts and the billing file one, so qelvkz2025_5.mdb is not Billing and
    // qelvfpPrint2003.mdb is not InvoicePrint.
    if (parts.size() != (month ? 2 : 1))
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return false;
        // Only ASCII digits pass, with no limit on count or range. qelvfpPrint2003_13.mdb has a
        // kind here, yet monthOf gives it no month.
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    }
    return true;
}

} // namespace

QString billing(int year)
{
    return QStringLiteral("%1%2.mdb").arg(QLatin1String(billingHead)).arg(year);
}
QString monthData(const QDate& month)
{
    return monthScoped(monthDataHead, month);
}
QString monthFeeList(const QDate& month)
{
    return monthScoped(monthFeeListHead, month);
}
QString monthNotices(const QDate& month)
{
    return monthScoped(monthNoticesHead, month);
}
QString monthInvoices(const QDate& month)
{
    return monthScoped(monthInvoicesHead, month);
}
std::optional<QDate> monthOf(const QString& fileName)
{
    // Any run of letters after qelv is accepted as the head. Month 13 or year 0 makes an invalid
    // QDate and so gives none.
    static const QRegularExpression scoped(QStringLiteral("^qelv[a-z]+([0-9]{1,9})_([0-9]{1,2})\\.mdb$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = scoped.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate month(match.captured(1).toInt(), match.captured(2).toInt(), 1);
    return month.isValid() ? std::optional<QDate>(month) : std::nullopt;
}

QString monthCollections(const QDate& month)
{
    return monthScoped(monthCollectionsHead, month);
}

std::optional<Kind> kindOf(const QString& fileName)
{
    // Checked before the month heads. Transient and kept-aside names are absent here and from the
    // patterns below, so they get no kind.
    static const std::pair<const char*, Kind> byName[] = {
        {setUp, Kind::SetUp},
        {enterprises, Kind::Enterprises},
        {pollutants, Kind::Pollutants},
        {specialEquivalents, Kind::SpecialEquivalents},
        {lateFeeLedgers, Kind::LateFeeLedgers},
        {blankDatabase, Kind::Blank},
        {billingTemplate, Kind::Billing},
        {feeListTemplate, Kind::FeeList},
        {printLayouts, Kind::PrintLayouts},
        {invoiceTemplate, Kind::InvoicePrint},
        {noticeTemplate, Kind::NoticePrint},
        {collectionTemplate, Kind::CollectionPrint},
        {dischargeTemplate, Kind::DischargeData},
    };
    for (const auto& [name, kind] : byName)
        if (named(fileName, name))
            return kind;
    static const std::pair<const char*, Kind> byMonth[] = {
        {monthDataHead, Kind::DischargeData},          {monthFeeListHead, Kind::FeeList},
        {monthNoticesHead, Kind::NoticePrint},         {monthInvoicesHead, Kind::InvoicePrint},
        {monthCollectionsHead, Kind::CollectionPrint},
    };
    for (const auto& [head, kind] : byMonth)
        if (scoped(fileName, head, true))
            return kind;
    // The billing head is tried last and takes one digit part only.
    if (scoped(fileName, billingHead, false))
        return Kind::Billing;
    return std::nullopt;
}

QStringList shipped()
{
    QStringList names;
    // dischargeTemplate is left out; the program builds it.
    for (const char* n :
         {setUp, enterprises, pollutants, specialEquivalents, lateFeeLedgers, blankDatabase, billingTemplate,
          feeListTemplate, printLayouts, invoiceTemplate, noticeTemplate, collectionTemplate})
        names << QString::fromLatin1(n);
    return names;
}

QStringList compactedAtStartup(const QDate& month)
{
    // The billing file is the year of the given month.
    return {
        QString::fromLatin1(enterprises),
        QString::fromLatin1(pollutants),
        QString::fromLatin1(lateFeeLedgers),
        monthData(month),
        monthFeeList(month),
        monthNotices(month),
        monthCollections(month),
        monthInvoices(month),
        billing(month.year()),
    };
}

// The path is resolved once; every file() call joins names to this absolute path.
Folder::Folder(const QString& path)
    : path_(files::resolve(path))
{
}

QString Folder::file(const QString& name) const
{
    // Resolved again on each call, so the case-insensitive match reflects the folder as it is at
    // that moment.
    return files::resolve(path_ + QLatin1Char('/') + name);
}

} // namespace dataFiles
