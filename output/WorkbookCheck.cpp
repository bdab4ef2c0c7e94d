#include "output/WorkbookCheck.h"

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>
#include <memory>

namespace velkor {

namespace {

constexpr char SheetPart[] = "xl/worksheets/sheet1.xml";

struct TZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TEntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// The whole entry; a short read, a read error or a wrong checksum (reported
// by libzip at the end of the data) leave it empty and say why.
QString ReadEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, QByteArray& data) {
    std::unique_ptr<zip_file_t, TEntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) return QString::fromUtf8(zip_strerror(archive));
    data.resize(qsizetype(stat.size));
    qsizetype done = 0;
    for (;;) {
        // One more byte than stated: a longer entry shows as well.
        char spare = 0;
        char* at = done < data.size() ? data.data() + done : &spare;
        const zip_int64_t got =
            zip_fread(entry.get(), at, done < data.size() ? data.size() - done : 1);
        if (got < 0) return QString::fromUtf8(zip_file_strerror(entry.get()));
        if (got == 0) break;
        done += got;
        if (done > data.size()) return QStringLiteral("longer than stated");
    }
    if (done != data.size()) return QStringLiteral("shorter than stated");
    return {};
}

bool WellFormed(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) reader.readNext();
    return !reader.hasError();
}

// The sheet is most of the workbook, and parsing it would double the time of
// an export: a part cut short lacks its closing tag, and a part with a hole
// lacks cells.
QString SheetDamage(const QByteArray& xml, qsizetype sheetCells) {
    if (!xml.trimmed().endsWith("</worksheet>")) return QStringLiteral("the XML is cut");
    const qsizetype cells = xml.count("<c ") + xml.count("<c>");
    if (cells != sheetCells) return QStringLiteral("%1 of %2 cells").arg(cells).arg(sheetCells);
    return {};
}

}  // namespace

QString WorkbookDamage(const QString& path, qsizetype sheetCells) {
    int error = 0;
    std::unique_ptr<zip_t, TZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_error_t why;
        zip_error_init_with_code(&why, error);
        QString text = QString::fromUtf8(zip_error_strerror(&why));
        zip_error_fini(&why);
        return text;
    }
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    bool sheetSeen = false;
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0)
            return QString::fromUtf8(zip_strerror(archive.get()));
        const QString name = QString::fromUtf8(stat.name);
        QByteArray data;
        const QString damage = ReadEntry(archive.get(), zip_uint64_t(i), stat, data);
        if (!damage.isEmpty()) return name + ": " + damage;
        if (name == QLatin1String(SheetPart)) {
            sheetSeen = true;
            if (const QString sheet = SheetDamage(data, sheetCells); !sheet.isEmpty())
                return name + ": " + sheet;
            continue;
        }
        if ((name.endsWith(u".xml") || name.endsWith(u".rels")) && !WellFormed(data))
            return name + QStringLiteral(": the XML is cut or damaged");
    }
    return sheetSeen ? QString() : QStringLiteral("the sheet is missing");
}

}  // namespace velkor
