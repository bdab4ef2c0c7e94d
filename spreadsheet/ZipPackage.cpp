#include "ZipPackage.h"

#include <zip.h>

#include <memory>

namespace velkor {

namespace {

QString ZipErrorText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// An archive opened on a buffer that it does not own; the source stays
// readable after zip_close when keep is set.
zip_t* OpenOnBuffer(const QByteArray& bytes, zip_source_t** keep, int flags, QString& detail) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        detail = ZipErrorText(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, flags, &error);
    if (!archive) {
        detail = ZipErrorText(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    if (keep) {
        zip_source_keep(source);
        *keep = source;
    }
    return archive;
}

QByteArray ReadSource(zip_source_t* source, QString& detail) {
    zip_stat_t stat;
    if (zip_source_open(source) < 0 || zip_source_stat(source, &stat) < 0 ||
        !(stat.valid & ZIP_STAT_SIZE)) {
        detail = ZipErrorText(zip_source_error(source));
        return {};
    }
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    if (read != zip_int64_t(stat.size)) {
        detail = QStringLiteral("the saved package could not be read back");
        return {};
    }
    return bytes;
}

}  // namespace

TZipPackage::~TZipPackage() {
    if (archive_) zip_discard(archive_);
}

bool TZipPackage::Open(const QByteArray& bytes, QString& detail) {
    if (archive_) zip_discard(archive_);
    bytes_ = bytes;
    archive_ = OpenOnBuffer(bytes_, nullptr, ZIP_RDONLY, detail);
    return archive_ != nullptr;
}

long long TZipPackage::Locate(zip* archive, const QString& name) const {
    // Part names are compared without regard to case.
    return zip_name_locate(archive, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
}

bool TZipPackage::Contains(const QString& name) const {
    return archive_ && Locate(archive_, name) >= 0;
}

QStringList TZipPackage::PartNames() const {
    QStringList names;
    const zip_int64_t count = archive_ ? zip_get_num_entries(archive_, 0) : 0;
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    return names;
}

QByteArray TZipPackage::StoredPart(const QString& name) const {
    const long long index = archive_ ? Locate(archive_, name) : -1;
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) < 0 ||
        !(stat.valid & ZIP_STAT_COMP_SIZE) || qint64(stat.comp_size) > bytes_.size())
        return {};
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive_, zip_uint64_t(index), ZIP_FL_COMPRESSED));
    if (!file) return {};
    QByteArray stored(qsizetype(stat.comp_size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file.get(), stored.data(), stat.comp_size);
    return read == zip_int64_t(stat.comp_size) ? stored : QByteArray();
}

TZipPackage::PartRead TZipPackage::ReadPart(const QString& name, qint64 limit, QByteArray& part,
                                            QString& detail) const {
    part.clear();
    const long long index = archive_ ? Locate(archive_, name) : -1;
    if (index < 0) return PartRead::Missing;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_, index, 0));
    if (!file) {
        detail = name + QStringLiteral(": ") + ZipErrorText(zip_get_error(archive_));
        return PartRead::Damaged;
    }
    // The sizes in the archive are not trusted: the part is read in pieces
    // and given up once it outgrows the limit.
    char piece[65536];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), piece, sizeof piece);
        if (read < 0) {
            detail = name + QStringLiteral(": ") + ZipErrorText(zip_file_get_error(file.get()));
            part.clear();
            return PartRead::Damaged;
        }
        if (read == 0) return PartRead::Ok;
        if (part.size() + read > limit) {
            detail = name + QStringLiteral(" unpacks to more than %1 bytes").arg(limit);
            part.clear();
            return PartRead::TooLarge;
        }
        part.append(piece, qsizetype(read));
    }
}

QByteArray TZipPackage::Rewritten(const std::vector<std::pair<QString, QByteArray>>& parts,
                                  QString& detail) const {
    zip_source_t* target = nullptr;
    zip_t* archive = OpenOnBuffer(bytes_, &target, 0, detail);
    if (!archive) return {};
    const auto dropTarget = [&] { zip_source_free(target); };
    const auto fail = [&](const QString& why) {
        detail = why;
        zip_discard(archive);
        dropTarget();
        return QByteArray();
    };
    for (const auto& [name, content] : parts) {
        const long long index = Locate(archive, name);
        if (index < 0) return fail(name + QStringLiteral(" is not in the package"));
        zip_source_t* data =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        if (!data) return fail(ZipErrorText(zip_get_error(archive)));
        if (zip_file_replace(archive, zip_uint64_t(index), data, 0) < 0) {
            zip_source_free(data);
            return fail(name + QStringLiteral(": ") + ZipErrorText(zip_get_error(archive)));
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
            return fail(name + QStringLiteral(": ") + ZipErrorText(zip_get_error(archive)));
    }
    if (zip_close(archive) < 0) return fail(ZipErrorText(zip_get_error(archive)));
    QByteArray saved = ReadSource(target, detail);
    dropTarget();
    return saved;
}

}  // namespace velkor
