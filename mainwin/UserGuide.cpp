/*
 * Turns the guide for the interface language into a window with a chapter list beside the text.
 * The language's catalog file name picks a resource, RawGuide reads it and GuideHtml replaces the
 * key marks. GuideSections then takes the chapters out of that same html, so each row carries an
 * anchor found in the text. ApplyLanguage runs this whole path again at each call.
 */
#include "mainwin/UserGuide.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>

#include "lang/Lang.h"

// Outside any namespace, as Qt's macro wants.
static void InitHelpResource() { Q_INIT_RESOURCE(help); }

namespace velkor {

namespace {

// Catalog file's language code -> guide's language code.
const QHash<QString, QString>& GuideLanguages() {
    // A code missing here gets the English guide even if its own is compiled in, so a new guide
    // needs an entry too.
    static const QHash<QString, QString> codes{{"uk", "en"}, {"cz", "cs"}, {"de", "de"},
                                               {"fr", "fr"}, {"pl", "pl"}, {"ru", "ru"}};
    return codes;
}

const QRegularExpression& KeyPattern() {
    // At least one character must follow the colon: "{key:}" stays in the text as written.
    static const QRegularExpression pattern(QStringLiteral(R"(\{key:([^}]+)\})"));
    return pattern;
}

// A key as the menus show it; text Qt does not know as a key stays as written.
QString ShownKey(const QString& portable) {
    const QKeySequence key(portable, QKeySequence::PortableText);
    const QString shown = key.toString(QKeySequence::NativeText);
    // Escaped because the result goes into html, where a key such as "<" could open a tag.
    return (shown.isEmpty() ? portable : shown).toHtmlEscaped();
}

}  // namespace

QString GuideResourceOf(const QString& catalogFile) {
    static const QRegularExpression name(QStringLiteral(R"(^messages_(\w+)\.txt$)"));
    // A name that does not match captures nothing and so takes the default, as does a code not in
    // the table.
    const QString code =
        GuideLanguages().value(name.match(QFileInfo(catalogFile).fileName()).captured(1), "en");
    return QStringLiteral(":/help/guide_%1.html").arg(code);
}

QString CurrentGuideResource() {
    const TLanguages* languages = InstalledLanguages();
    // Without a language list the empty file name leads to the English guide.
    return GuideResourceOf(languages ? languages->LanguageFile(languages->CurrentLanguage())
                                     : QString());
}

QString RawGuide(const QString& resource) {
    InitHelpResource();
    QFile file(resource);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList GuideKeys(const QString& rawGuide) {
    QStringList keys;
    for (const QRegularExpressionMatch& match : KeyPattern().globalMatch(rawGuide))
        if (!keys.contains(match.captured(1))) keys.append(match.captured(1));
    return keys;
}

QString GuideHtml(const QString& rawGuide) {
    QString html;
    // The end of the last mark copied. In "Press {key:F1} now" the mark spans 6 to 14: "Press " is
    // copied, then "<b>F1</b>", then the rest from 14.
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : KeyPattern().globalMatch(rawGuide)) {
        html += rawGuide.mid(from, match.capturedStart() - from);
        html += QStringLiteral("<b>%1</b>").arg(ShownKey(match.captured(1)));
        from = match.capturedEnd();
    }
    return html + rawGuide.mid(from);
}

QList<TGuideSection> GuideSections(const QString& html) {
    // Finds only headings written exactly like this and on one line, as the dot does not match a
    // line break.
    static const QRegularExpression heading(
        QStringLiteral(R"re(<h2><a name="([^"]+)"></a>(.*?)</h2>)re"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QList<TGuideSection> sections;
    for (const QRegularExpressionMatch& match : heading.globalMatch(html)) {
        QString title = match.captured(2);
        // Tags go before the entities are decoded; otherwise a title's own "<...>" text would be
        // removed with them.
        title.remove(tags);
        // "&amp;" comes last, so that "&amp;lt;" ends as the text "&lt;" and not as "<".
        title.replace("&gt;", ">").replace("&lt;", "<").replace("&amp;", "&");
        sections.append({match.captured(1), title});
    }
    return sections;
}

TUserGuideF::TUserGuideF(QWidget* parent) : QDialog(parent) {
    setObjectName("UserGuide");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    auto* splitter = new QSplitter(this);
    Contents = new QListWidget(splitter);
    Contents->setObjectName("GuideContents");
    // Long chapter titles wrap instead of hiding behind a scroll bar.
    Contents->setWordWrap(true);
    Contents->setResizeMode(QListView::Adjust);
    Contents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text = new QTextBrowser(splitter);
    Text->setObjectName("GuideText");
    Text->setOpenLinks(false);  // the guide has no links out; nothing starts a browser
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 560});
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    // The row is -1 when no chapter is current; the text then stays where it is.
    connect(Contents, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) Text->scrollToAnchor(Contents->item(row)->data(Qt::UserRole).toString());
    });
    resize(800, 560);
    ApplyLanguage();
}

void TUserGuideF::ApplyLanguage() {
    setWindowTitle(Translate("User guide"));
    Contents->setAccessibleName(Translate("Contents"));
    Text->setAccessibleName(Translate("User guide"));
    resource_ = CurrentGuideResource();
    const QString html = GuideHtml(RawGuide(resource_));
    Text->setHtml(html);
    // Until the method returns, no row change caused by refilling the list reaches the handler
    // that scrolls the text.
    const QSignalBlocker quiet(Contents);
    Contents->clear();
    for (const TGuideSection& section : GuideSections(html)) {
        auto* item = new QListWidgetItem(section.Title, Contents);
        item->setData(Qt::UserRole, section.Anchor);
    }
    Text->moveCursor(QTextCursor::Start);
}

}  // namespace velkor
