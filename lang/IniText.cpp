#include "lang/IniText.h"

#include <QFile>
#include <optional>
#include <vector>

#include "fileio/SmallFile.h"
#include "fileio/TextEncoding.h"

namespace velkor {

namespace {

QString Slot(const QString& section, const QString& key) {
    return section.trimmed().toLower() + u'\n' + key.trimmed().toLower();
}

QString Unquoted(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The section a line opens, if it is a section line.
std::optional<QString> SectionOf(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[') || !trimmed.endsWith(u']')) return std::nullopt;
    return trimmed.mid(1, trimmed.size() - 2);
}

// The key a line sets, if it is a key line.
std::optional<QString> KeyOf(const QString& line) {
    const QString trimmed = line.trimmed();
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0 || trimmed.startsWith(u';')) return std::nullopt;
    return trimmed.left(equals).trimmed();
}

// The value of a key line.
QString ValueOf(const QString& line) {
    const QString trimmed = line.trimmed();
    return Unquoted(trimmed.mid(trimmed.indexOf(u'=') + 1).trimmed());
}

bool Same(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The bytes of a file, empty when there is none; the error when it exists but
// cannot be read, or is no regular file of a sensible size (a FIFO, a link to
// a device, a huge file): such a file is neither read nor replaced.
std::optional<QByteArray> ReadBytes(const QString& path, TFailure& error) {
    TSmallFile file = ReadSmallFile(path);
    if (file.Missing()) return QByteArray();
    if (file.Failure.Failed()) {
        error = file.Failure;
        return std::nullopt;
    }
    return std::move(file.Bytes);
}

struct TIniLine {
    QString Text;    // without the LF; a CR before it stays
    QByteArray Raw;  // the bytes read, line end included
    bool Terminated = true;
    bool Changed = false;
};

// The lines of a file in its encoding. Lines that were not changed are
// written back as the bytes they were read from.
class TIniLines {
  public:
    explicit TIniLines(const QByteArray& bytes)
        : encoding_(bytes.isEmpty() ? TextEncoding::Utf8 : DetectEncoding(bytes)),
          mark_(ByteOrderMarkOf(encoding_)),
          lf_(EncodeText(u"\n", encoding_)) {
        for (qsizetype start = mark_.size(); start < bytes.size();) {
            const qsizetype end = FindLineEnd(bytes, start);
            const bool terminated = end < bytes.size();
            const qsizetype next = terminated ? end + lf_.size() : end;
            lines_.push_back(
                {DecodeText(QByteArrayView(bytes).sliced(start, end - start), encoding_),
                 bytes.sliced(start, next - start), terminated});
            start = next;
        }
        for (const TIniLine& line : lines_) crlf_ = crlf_ || line.Text.endsWith(u'\r');
    }

    const std::vector<TIniLine>& Lines() const { return lines_; }

    void Set(const TIniValue& v) {
        const QString line = v.Key + u'=' + v.Value;
        auto section = lines_.end();
        for (auto it = lines_.begin(); it != lines_.end() && section == lines_.end(); ++it) {
            const auto name = SectionOf(it->Text);
            if (name && Same(*name, v.Section)) section = it;
        }
        if (section == lines_.end()) {
            if (!lines_.empty() && !lines_.back().Text.trimmed().isEmpty()) Add(lines_.end(), {});
            Add(lines_.end(), u'[' + v.Section + u']');
            Add(lines_.end(), line);
            return;
        }
        auto last = section;  // last non-blank line of the section
        for (auto it = section + 1; it != lines_.end() && !SectionOf(it->Text); ++it) {
            const auto key = KeyOf(it->Text);
            if (key && Same(*key, v.Key)) {
                if (ValueOf(it->Text) == v.Value) return;
                const bool cr = it->Text.endsWith(u'\r');
                *it = {line + (cr ? QStringLiteral("\r") : QString()), {}, true, true};
                return;
            }
            if (!it->Text.trimmed().isEmpty()) last = it;
        }
        Add(last + 1, line);
    }

    QByteArray Bytes() const {
        QByteArray bytes = mark_;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const TIniLine& line = lines_[i];
            if (line.Changed) {
                bytes += EncodeText(line.Text, encoding_) + lf_;
                continue;
            }
            bytes += line.Raw;
            // A last line without a line end gets one when lines follow it;
            // a stray byte of a cut UTF-16 file, no character, goes, or every
            // line after it would be read a byte out of step.
            if (!line.Terminated && i + 1 < lines_.size()) {
                bytes.chop(line.Raw.size() % UnitSize(encoding_));
                bytes += EncodeText(crlf_ ? u"\r\n" : u"\n", encoding_);
            }
        }
        return bytes;
    }

  private:
    TextEncoding encoding_;
    QByteArray mark_;
    QByteArray lf_;  // LF in the file's encoding
    std::vector<TIniLine> lines_;
    bool crlf_ = false;

    qsizetype FindLineEnd(const QByteArray& bytes, qsizetype start) const {
        const qsizetype unit = lf_.size();
        for (qsizetype i = start; i + unit <= bytes.size(); i += unit) {
            if (QByteArrayView(bytes).sliced(i, unit) == lf_) return i;
        }
        return bytes.size();
    }

    void Add(std::vector<TIniLine>::iterator before, const QString& text) {
        lines_.insert(before, {text + (crlf_ ? QStringLiteral("\r") : QString()), {}, true, true});
    }
};

}  // namespace

TIniTexts::TIniTexts(const QString& path) {
    TFailure ignored;
    Read(ReadBytes(path, ignored).value_or(QByteArray()));
}

TIniTexts TIniTexts::FromBytes(const QByteArray& bytes) {
    TIniTexts texts;
    texts.Read(bytes);
    return texts;
}

void TIniTexts::Read(const QByteArray& bytes) {
    const TIniLines lines(bytes);
    QString section;
    for (const TIniLine& line : lines.Lines()) {
        if (const auto name = SectionOf(line.Text)) {
            section = *name;
            continue;
        }
        const auto key = KeyOf(line.Text);
        if (!key) continue;
        const QString slot = Slot(section, *key);
        if (!values_.contains(slot)) values_.insert(slot, ValueOf(line.Text));
    }
}

QString TIniTexts::Text(const QString& section, const QString& key, const QString& fallback) const {
    return values_.value(Slot(section, key), fallback);
}

int TIniTexts::Int(const QString& section, const QString& key, int fallback) const {
    bool ok = false;
    const int value = Text(section, key, QString()).toInt(&ok);
    return ok ? value : fallback;
}

TFailure WriteIniValues(const QString& path, const QList<TIniValue>& values,
                        const TSaveFault& fault) {
    // A file that exists but cannot be read is not replaced by a new one.
    TFailure error;
    const std::optional<QByteArray> bytes = ReadBytes(path, error);
    if (!bytes) return error;
    const QByteArray written = IniBytesWith(*bytes, values);
    if (written == *bytes && QFile::exists(path)) return {};  // nothing changed
    return SaveFile(path, written, fault);
}

QByteArray IniBytesWith(const QByteArray& bytes, const QList<TIniValue>& values) {
    TIniLines lines(bytes);
    for (const TIniValue& v : values) lines.Set(v);
    return lines.Bytes();
}

}  // namespace velkor
