/*
 * Reads and rewrites a zip package held in memory through libzip. Reading goes through one
 * archive, opened read-only on the QByteArray the object keeps; a part's name is first turned into
 * an entry index, and without an open archive the read methods answer as if there were no entries.
 * Rewriting opens a second archive over the same bytes through a callback source, applies
 * replacements and deletions to it, and gathers the new package in a separate buffer when that
 * archive is closed. The bytes behind the reading archive stay unchanged throughout.
 */
#include "spreadsheet/ZipPackage.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace velkor {

namespace {

QString ZipErrorText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

// Lets a unique_ptr close the entry on each return path; unique_ptr does not call it for null, so
// a failed zip_fopen_index needs no extra care.
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// An archive opened read-only on a buffer that it does not own.
zip_t* OpenOnBuffer(const QByteArray& bytes, QString& detail) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        detail = ZipErrorText(&error);
        // zip_open_from_source takes over the source only when it succeeds; after a failure it
        // still has to be freed here.
        if (source) zip_source_free(source);
    }
    zip_error_fini(&error);
    return archive;
}

// The source a package is rewritten through: it reads the original bytes
// and writes the new package into a buffer of its own. libzip's buffer
// source would clone the unchanged head of the original when writing into
// itself, and then free memory the QByteArray owns; this one offers no
// cloning, so the package is always written whole.
class TRewriteSource {
  public:
    explicit TRewriteSource(const QByteArray& original) : original_(original) {
        zip_error_init(&error_);
    }
    ~TRewriteSource() { zip_error_fini(&error_); }
    TRewriteSource(const TRewriteSource&) = delete;
    TRewriteSource& operator=(const TRewriteSource&) = delete;

    zip_source_t* Create(QString& detail) {
        zip_source_t* source = zip_source_function_create(&TRewriteSource::Callback, this, &error_);
        if (!source) detail = ZipErrorText(&error_);
        return source;
    }
    // The package as committed by zip_close.
    const QByteArray& Written() const { return written_; }

  private:
    // libzip passes back the pointer given to zip_source_function_create, so the object must stay
    // alive at its address until the archive is closed or discarded.
    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        return static_cast<TRewriteSource*>(self)->Serve(data, length, command);
    }

    zip_int64_t Serve(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        const auto size = zip_uint64_t(original_.size());
        switch (command) {
            case ZIP_SOURCE_OPEN:
                readAt_ = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                // The seek helper keeps readAt_ within 0..size, so the subtraction cannot wrap.
                // With 100 bytes, readAt_ at 90 and a request for 64, 10 bytes are copied; the
                // next read returns 0, which libzip takes as the end.
                const zip_uint64_t n = std::min<zip_uint64_t>(length, size - readAt_);
                if (n) std::memcpy(data, original_.constData() + readAt_, n);
                readAt_ += n;
                return zip_int64_t(n);
            }
            // Nothing to do here: the object belongs to Rewritten's stack frame, and a commit
            // finds the finished package already in written_.
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
            case ZIP_SOURCE_COMMIT_WRITE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
                if (!stat) return -1;
                zip_stat_init(stat);
                stat->size = size;
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, length);
            case ZIP_SOURCE_SEEK: {
                const zip_int64_t at =
                    zip_source_seek_compute_offset(readAt_, size, data, length, &error_);
                if (at < 0) return -1;
                readAt_ = zip_uint64_t(at);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return zip_int64_t(readAt_);
            case ZIP_SOURCE_BEGIN_WRITE:
                // Writing has its own buffer and position because unchanged entries are still read
                // from the original while the new package grows.
                written_.clear();
                writeAt_ = 0;
                return 0;
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_REMOVE:
                written_.clear();
                return 0;
            case ZIP_SOURCE_WRITE: {
                const zip_uint64_t end = writeAt_ + length;
                // Keeps the conversion to qsizetype for resize in range; libzip receives a memory
                // error instead.
                if (end > zip_uint64_t(std::numeric_limits<qsizetype>::max() / 2)) {
                    zip_error_set(&error_, ZIP_ER_MEMORY, 0);
                    return -1;
                }
                // The buffer grows only when a write passes its end, since libzip may seek back to
                // complete a header. With 100 bytes written and writeAt_ at 20, a write of 10
                // overwrites bytes 20 to 29 and the size stays 100.
                if (end > zip_uint64_t(written_.size())) written_.resize(qsizetype(end));
                if (length) std::memcpy(written_.data() + writeAt_, data, length);
                writeAt_ = end;
                return zip_int64_t(length);
            }
            case ZIP_SOURCE_SEEK_WRITE: {
                const zip_int64_t at = zip_source_seek_compute_offset(
                    writeAt_, zip_uint64_t(written_.size()), data, length, &error_);
                if (at < 0) return -1;
                writeAt_ = zip_uint64_t(at);
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE:
                return zip_int64_t(writeAt_);
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_WRITABLE;
            default:
                zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    const QByteArray& original_;
    zip_uint64_t readAt_ = 0;
    QByteArray written_;
    zip_uint64_t writeAt_ = 0;
    zip_error_t error_;
};

}  // namespace

TZipPackage::~TZipPackage() {
    if (archive_) zip_discard(archive_);
}

bool TZipPackage::Open(const QByteArray& bytes, QString& detail) {
    // The old archive reads from bytes_, so it must be discarded before bytes_ is replaced. The
    // new one is opened on the member, not on the argument, whose lifetime is the caller's.
    if (archive_) zip_discard(archive_);
    bytes_ = bytes;
    archive_ = OpenOnBuffer(bytes_, detail);
    return archive_ != nullptr;
}

// Takes the archive as a parameter because Rewritten looks names up in the archive it is changing,
// not in archive_. Gives the entry's index, or -1 when no name matches.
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
    // ZIP_FL_COMPRESSED delivers the packed bytes without inflating them, so comp_size, not the
    // unpacked size, is the length to expect; a shorter read counts as failure.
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
        // Checked before appending, so part never exceeds the limit, while a part of exactly limit
        // bytes passes. With a limit of 100000, a first piece of 65536 is kept and a second one,
        // making 131072, ends in TooLarge with part emptied.
        if (part.size() + read > limit) {
            detail = name + QStringLiteral(" unpacks to more than %1 bytes").arg(limit);
            part.clear();
            return PartRead::TooLarge;
        }
        part.append(piece, qsizetype(read));
    }
}

// Either all the changes are made or none is returned: a name that is not found fails the whole
// call, as parts are replaced or removed here but not added.
QByteArray TZipPackage::Rewritten(const std::vector<std::pair<QString, QByteArray>>& parts,
                                  QString& detail) const {
    TRewriteSource target(bytes_);
    zip_source_t* source = target.Create(detail);
    if (!source) return {};
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, 0, &error);
    if (!archive) {
        detail = ZipErrorText(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        return {};
    }
    zip_error_fini(&error);
    const auto fail = [&](const QString& why) {
        detail = why;
        zip_discard(archive);
        return QByteArray();
    };
    for (const auto& [name, content] : parts) {
        const long long index = Locate(archive, name);
        if (index < 0) return fail(name + QStringLiteral(" is not in the package"));
        // Null and empty differ: a null array deletes the entry, an empty but non-null one
        // replaces it with a part of zero length.
        if (content.isNull()) {
            if (zip_delete(archive, zip_uint64_t(index)) < 0)
                return fail(name + QStringLiteral(": ") + ZipErrorText(zip_get_error(archive)));
            continue;
        }
        // The final 0 leaves the buffer with the caller and libzip does not copy it, so the
        // contents in parts must stay unchanged until zip_close has read them.
        zip_source_t* data =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        if (!data) return fail(ZipErrorText(zip_get_error(archive)));
        if (zip_file_replace(archive, zip_uint64_t(index), data, 0) < 0) {
            // As with opening, the archive owns the data source only once the replacement has
            // succeeded.
            zip_source_free(data);
            return fail(name + QStringLiteral(": ") + ZipErrorText(zip_get_error(archive)));
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
            return fail(name + QStringLiteral(": ") + ZipErrorText(zip_get_error(archive)));
    }
    // The packing and writing happen here, through target's callback. A failed close leaves the
    // archive open, so fail can still discard it.
    if (zip_close(archive) < 0) return fail(ZipErrorText(zip_get_error(archive)));
    if (target.Written().isEmpty()) detail = QStringLiteral("the package was written empty");
    return target.Written();
}

}  // namespace velkor
