/*
 * Keeps a JSON array in the settings folder with, per printer, the paper that must be set back, so
 * a run that could not restore it can do so later. remember replaces a printer's entry, forget
 * drops it, and write deletes the file when nothing is left. Reading keeps every readable entry
 * and reports damage once through the sink. restoreAll sets each printer back and forgets only the
 * entries that succeed.
 */
#include "qelv/core/paper_record.h"

#include "platform/error/error.h"
#include "platform/files/files.h"
#include "platform/settings/settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace paperRecord {

namespace {

// printer and paperSize are always written; media and orientation only when set.
QJsonObject toJson(const Entry& e)
{
    QJsonObject o;
    o.insert(QStringLiteral("printer"), e.printer);
    // An absent setting stays absent: the printer then goes back to its driver's default.
    if (e.paper.media)
        o.insert(QStringLiteral("media"), *e.paper.media);
    if (e.paper.orientation)
        o.insert(QStringLiteral("orientation"), *e.paper.orientation);
    o.insert(QStringLiteral("paperSize"), e.paperSizeCode);
    return o;
}

// An entry without a non-empty printer string is rejected and counted as damage; a missing
// paperSize reads as 0.
std::optional<Entry> fromJson(const QJsonValue& v)
{
    const QJsonObject o = v.toObject();
    const QJsonValue printer = o.value(QStringLiteral("printer"));
    if (!printer.isString() || printer.toString().isEmpty())
        return std::nullopt;
    Entry e;
    e.printer = printer.toString();
    if (const QJsonValue media = o.value(QStringLiteral("media")); media.isString())
        e.paper.media = media.toString();
    if (const QJsonValue orientation = o.value(QStringLiteral("orientation")); orientation.isDouble())
        e.paper.orientation = orientation.toInt();
    e.paperSizeCode = o.value(QStringLiteral("paperSize")).toInt();
    return e;
}

void write(const QList<Entry>& list)
{
    // An empty list deletes the file rather than leaving an empty array.
    if (list.isEmpty()) {
        // The removal lasts as the writes do: a record back after a power cut would set a printer's
        // paper back to what it was before, over any change made since.
        if (QFile::exists(path()))
            files::remove(path());
        return;
    }
    QJsonArray array;
    for (const Entry& e : list)
        array.append(toJson(e));
    try {
        files::writeDurably(path(), QJsonDocument(array).toJson());
    } catch (const files::Error& e) {
        // Rethrown with a message the operator can read.
        throw platform::Error(QStringLiteral("无法记下打印机原来的纸张：%1").arg(e.description()));
    }
}

} // namespace

QString path()
{
    return settings::folder(QString::fromUtf8(settings::appName)) + QStringLiteral("/printer-paper.json");
}

QList<Entry> entries(const ErrorSink& errors)
{
    QFile f(path());
    // No file means nothing to restore and nothing to report.
    if (!f.exists())
        return {};
    QList<Entry> list;
    QJsonParseError parse{};
    // A file that cannot be opened or parsed gives a null document, which is not an array and so
    // is reported as damage.
    const QJsonDocument doc =
        f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &parse) : QJsonDocument();
    bool damaged = !doc.isArray();
    for (const QJsonValue& v : doc.array()) {
        if (const auto e = fromJson(v))
            list << *e;
        else
            damaged = true;
    }
    // The sink may be empty; the readable entries are still returned.
    if (damaged && errors)
        errors(
            QStringLiteral("记录打印机原来纸张的文件 %1 无法读取，其中的打印机纸张没有恢复，请检查打印机的纸张设置。")
                .arg(path()));
    return list;
}

std::optional<Entry> entryFor(const QString& printer, const ErrorSink& errors)
{
    for (const Entry& e : entries(errors))
        if (e.printer == printer)
            return e;
    return std::nullopt;
}

void remember(const Entry& entry)
{
    QList<Entry> list = entries();
    // Replaces any earlier entry for the printer: [A, B] with a new B becomes [A, B'].
    list.removeIf([&](const Entry& e) { return e.printer == entry.printer; });
    list << entry;
    write(list);
}

void forget(const QString& printer)
{
    QList<Entry> list = entries();
    // Writes when an entry went or none are left, so forgetting in an unreadable or empty file
    // deletes it.
    if (list.removeIf([&](const Entry& e) { return e.printer == printer; }) > 0 || list.isEmpty())
        write(list);
}

void restoreAll(const ErrorSink& errors)
{
    if (!QFile::exists(path()))
        return;
    const QList<Entry> list = entries(errors);
    for (const Entry& e : list) {
        try {
            try {
                // Writes only when the paper differs from the record.
                if (printing::printerPaper(e.printer) != e.paper)
                    printing::restorePrinterPaper(e.printer, e.paper);
            } catch (const printing::UnknownPrinter&) {
                // A printer removed since has no paper to set back.
                platform::warnDropped("paper record: setting back the paper of a printer no longer there");
            }
            // Reached only after a restore or a missing printer; on any other failure the entry
            // stays for the next try.
            forget(e.printer);
        } catch (const std::exception& ex) {
            if (errors)
                errors(QStringLiteral("打印机“%1”上次打印时改过的纸张还没有恢复：%2")
                           .arg(e.printer, platform::describe(ex)));
        }
    }
    // The file existed but gave no entries; forgetting an empty name empties the list, so write
    // deletes the file.
    if (list.isEmpty())
        forget(QString()); // an unreadable record was reported: it is not read again at every start
}

} // namespace paperRecord
