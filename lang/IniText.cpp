#include "IniText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <optional>

namespace velkor {

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;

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

bool Same(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The text of a file, empty when there is none; nothing when it exists but
// cannot be read.
std::optional<QString> ReadUtf8(const QString& path) {
    QFile file(path);
    if (!file.exists()) return QString();
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(file.readAll());
}

// Lines of a file being edited; each keeps its own line end's CR.
class TIniLines {
  public:
    explicit TIniLines(const QString& text) {
        QString body = text;
        if (body.startsWith(QChar(ByteOrderMark))) {
            bom_ = true;
            body.remove(0, 1);
        }
        crlf_ = body.contains(QStringLiteral("\r\n"));
        if (!body.isEmpty()) lines_ = body.split(u'\n');
        if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
    }

    void Set(const TIniValue& v) {
        const QString line = v.Key + u'=' + v.Value + (crlf_ ? QStringLiteral("\r") : QString());
        qsizetype section = -1;
        for (qsizetype i = 0; i < lines_.size() && section < 0; ++i) {
            const auto name = SectionOf(lines_[i]);
            if (name && Same(*name, v.Section)) section = i;
        }
        if (section < 0) {
            if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(Blank());
            lines_.append(u'[' + v.Section + u']' + (crlf_ ? QStringLiteral("\r") : QString()));
            lines_.append(line);
            return;
        }
        qsizetype last = section;  // last non-blank line of the section
        for (qsizetype i = section + 1; i < lines_.size() && !SectionOf(lines_[i]); ++i) {
            const auto key = KeyOf(lines_[i]);
            if (key && Same(*key, v.Key)) {
                lines_[i] = line;
                return;
            }
            if (!lines_[i].trimmed().isEmpty()) last = i;
        }
        lines_.insert(last + 1, line);
    }

    QByteArray Bytes() const {
        QString text = bom_ ? QString(QChar(ByteOrderMark)) : QString();
        for (const QString& line : lines_) text += line + u'\n';
        return text.toUtf8();
    }

  private:
    QStringList lines_;
    bool bom_ = false;
    bool crlf_ = false;

    QString Blank() const { return crlf_ ? QStringLiteral("\r") : QString(); }
};

}  // namespace

TIniTexts::TIniTexts(const QString& path) {
    QString text = ReadUtf8(path).value_or(QString());
    if (text.startsWith(QChar(ByteOrderMark))) text.remove(0, 1);
    QString section;
    for (const QString& line : text.split(u'\n')) {
        if (const auto name = SectionOf(line)) {
            section = *name;
            continue;
        }
        const auto key = KeyOf(line);
        if (!key) continue;
        const QString slot = Slot(section, *key);
        const QString trimmed = line.trimmed();
        if (!values_.contains(slot))
            values_.insert(slot, Unquoted(trimmed.mid(trimmed.indexOf(u'=') + 1).trimmed()));
    }
}

QString TIniTexts::Text(const QString& section, const QString& key, const QString& fallback) const {
    return values_.value(Slot(section, key), fallback);
}

bool WriteIniValues(const QString& path, const QList<TIniValue>& values) {
    // A file that exists but cannot be read is not replaced by a new one.
    const std::optional<QString> text = ReadUtf8(path);
    if (!text) return false;
    TIniLines lines(*text);
    for (const TIniValue& v : values) lines.Set(v);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(lines.Bytes());
    return file.commit();
}

}  // namespace velkor
